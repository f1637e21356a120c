#pragma once
// The one catch of an event handler: no exception crosses the event loop;
// its text is shown in the error box and the program goes on.
#include "config/platform.h"

#include <exception>

namespace vantro {

template <typename Handler>
void Guarded(Prompts &prompts, Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        prompts.Error(QString::fromUtf8(error.what()));
    }
}

} // namespace vantro
