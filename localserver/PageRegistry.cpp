/*
 * Keeps page handlers in three maps by page name, one for each kind of request frame; registering
 * a name again replaces its handler, and a lookup gives null for an unknown name.
 */
#include "PageRegistry.h"

namespace volix::localserver {

std::optional<std::string> PageRequest::Field(const std::string& name) const {
    // A field that is present but empty gives an empty string, not none.
    auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->second;
}

void PageRegistry::Add(const std::string& page, PageHandler handler) {
    framed_[page] = std::move(handler);
}

void PageRegistry::AddPlain(const std::string& page, PageHandler handler) {
    plain_[page] = std::move(handler);
}

void PageRegistry::AddForm(const std::string& page, PageHandler handler) {
    form_[page] = std::move(handler);
}

void PageRegistry::AddDeflatedForm(const std::string& page, PageHandler handler) {
    form_[page] = std::move(handler);
    deflated_.insert(page);
}

// The pointer stays good while further pages are added, since a map does not move its elements.
const PageHandler* PageRegistry::FindForm(const std::string& page) const {
    auto it = form_.find(page);
    return it == form_.end() ? nullptr : &it->second;
}

const PageHandler* PageRegistry::Find(const std::string& page) const {
    auto it = framed_.find(page);
    return it == framed_.end() ? nullptr : &it->second;
}

const PageHandler* PageRegistry::FindPlain(const std::string& page) const {
    auto it = plain_.find(page);
    return it == plain_.end() ? nullptr : &it->second;
}

}  // namespace volix::localserver
