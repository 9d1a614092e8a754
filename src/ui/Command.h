#pragma once

#include <functional>
#include <vector>

// A command of the menus or the toolbar as its steps. A step answers false to end the
// command there. From the toolbar a step that raises an error is passed over and the next
// one runs; from a menu the error goes on to the caller.
namespace ui {

using Step = std::function<bool()>;
enum class OnError { Stop, GoOn };

void runSteps(const std::vector<Step>& steps, OnError onError);

// A step of a command that always lets the next one run.
template <typename Action>
Step step(Action action)
{
    return [action] {
        action();
        return true;
    };
}

}  // namespace ui
