#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Label.h"

namespace volix {

// Reveals a label's text letter by letter, on real time so a paused game still types. A line break
// is stored as backslash and "n" and comes out in one step. Offsets and lengths count letters
// (UTF-8 code points), not bytes, so Hangul types one syllable per step.
class TypeWriterEffect : public engine::Component {
public:
    int32_t charsPerSecond = 40;
    engine::Handle<ui::Label> mLabel;
    std::string mText;
    std::optional<std::string> nextShowText;
    int32_t mOffset = 0;
    float mNextChar = 0;
    bool mReset = true;

    void SetInit(const std::string& aNextShowText);
    void DeleteTextBuffer();
    void ResetInit();

    // The letters of mText.
    int32_t TextLength() const;
    bool IsComplete() const { return mOffset >= TextLength(); }
    // Shows the whole text at once and counts it as typed.
    void Complete();

    // One typing step at real time `now`; false when nothing was revealed.
    bool Step(float now);

    void OnActivate() override { mReset = true; }
    void OnUpdate() override;
};

}  // namespace volix
