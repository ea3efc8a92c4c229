/*
 * Types a text into the label on its own object. SetInit just stores the text and sets mReset; the
 * next Step takes it over, starts at offset 0 and then reveals a letter whenever mNextChar is due.
 * Complete jumps to the end, and DeleteTextBuffer empties text and label together, which also
 * counts as complete.
 */
#include "tutorial/DialogueTypeWriter.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace volix {

namespace {

// Bytes 0x80 to 0xBF continue a UTF-8 letter. "가" is EA B0 80, so just its first byte counts and
// its prefix is 3 bytes long.
bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the first `letters` letters of the text.
size_t PrefixBytes(const std::string& text, int32_t letters) {
    size_t at = 0;
    for (int32_t n = 0; n < letters && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && Continues(text[at])) ++at;
    }
    return at;
}

}  // namespace

int32_t TypeWriterEffect::TextLength() const {
    int32_t n = 0;
    for (char c : mText)
        if (!Continues(c)) ++n;
    return n;
}

void TypeWriterEffect::SetInit(const std::string& aNextShowText) {
    nextShowText = aNextShowText;
    mReset = true;
}

void TypeWriterEffect::DeleteTextBuffer() {
    mOffset = 0;
    mText.clear();
    if (mLabel) mLabel->SetText("");
}

void TypeWriterEffect::ResetInit() {
    mReset = false;
    mOffset = TextLength();
    if (mLabel) mLabel->SetText(mText);
}

void TypeWriterEffect::Complete() {
    ResetInit();
}

bool TypeWriterEffect::Step(float now) {
    if (mReset) {
        mOffset = 0;
        mReset = false;
        mLabel = GetGameObject().Get<ui::Label>();
        if (nextShowText)
            mText = *nextShowText;
        else
            mText = mLabel ? mLabel->Text() : std::string();
    }
    if (mOffset >= TextLength() || mNextChar > now) return false;
    if (charsPerSecond < 1) charsPerSecond = 1;
    // At the default of 40 this gives 2.5 / 40 = 0.0625 s, or 16 steps a second at most.
    const float delay = 2.5f / static_cast<float>(charsPerSecond);
    const size_t at = PrefixBytes(mText, mOffset);
    if (mText[at] == '\\' && at + 1 < mText.size() && mText[at + 1] == 'n') ++mOffset;
    mNextChar = now + delay;
    ++mOffset;
    if (mLabel) mLabel->SetText(mText.substr(0, PrefixBytes(mText, mOffset)));
    return true;
}

void TypeWriterEffect::OnUpdate() {
    Step(static_cast<float>(GetEngine().GetTime().realtimeSinceStartup));
}

}  // namespace volix
