#pragma once

#include <string>

namespace volix::localserver {

// One of the plain pages the game opens outside its own screens (the notice board, the terms,
// the privacy policy, the coupon page): a title and a text from the settings.
struct WebPageText {
    std::string title;
    std::string text;
};

// The page as HTML; the texts are escaped, and each line of the text is a paragraph.
std::string WebPageHtml(const WebPageText& page);

}  // namespace volix::localserver
