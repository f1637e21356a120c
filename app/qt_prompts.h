#pragma once
// Modal message boxes with an OK button; the caption of plain and error
// boxes is the application title at the moment they show.
#include "config/platform.h"

namespace vantro {

class QtPrompts final : public Prompts {
public:
    void Message(const QString &text) override;
    void Information(const QString &text, const QString &caption) override;
    void Error(const QString &text) override;
};

} // namespace vantro
