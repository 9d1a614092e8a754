#include "ui/Command.h"

#include <exception>

namespace ui {

void runSteps(const std::vector<Step>& steps, OnError onError)
{
    for (const Step& step : steps) {
        if (onError == OnError::Stop) {
            if (!step())
                return;
            continue;
        }
        try {
            if (!step())
                return;
        } catch (const std::exception&) {
            // Passed over: the toolbar's commands go on with their next step.
        }
    }
}

}  // namespace ui
