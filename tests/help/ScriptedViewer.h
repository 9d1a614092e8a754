#pragma once

#include "help/Viewer.h"

#include <QList>

#include <stdexcept>

// Records every call the help class makes, instead of opening anything; can fail a call
// the way a missing viewer library would, or answer that the help file cannot be read.
class ScriptedViewer final : public help::Viewer {
public:
    QList<help::HelpCall> calls;
    bool fail = false;
    bool unreadable = false;

    bool htmlHelp(const help::HelpCall& call, ui::Prompter&) override
    {
        calls.append(call);
        if (fail)
            throw std::runtime_error("the viewer's library is missing");
        return !unreadable;
    }
};
