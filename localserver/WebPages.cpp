/*
 * Builds a complete UTF-8 HTML document in memory from a title and a text, with one escaping step
 * for both before they join the markup.
 */
#include "WebPages.h"

#include <sstream>

namespace volix::localserver {

namespace {

// Reads the source once and appends to a separate string, so the ampersand of an added entity is
// not escaped again.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string WebPageHtml(const WebPageText& page) {
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << Escape(page.title)
         << "</title></head>\n<body><h1>" << Escape(page.title) << "</h1>\n";
    std::istringstream lines(page.text);
    // A blank line gives an empty paragraph; an empty text, or a newline at the very end, adds
    // none.
    for (std::string line; std::getline(lines, line);) html << "<p>" << Escape(line) << "</p>\n";
    html << "</body></html>\n";
    return html.str();
}

}  // namespace volix::localserver
