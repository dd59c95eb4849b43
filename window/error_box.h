#pragma once

#include <functional>
#include <string>

class QWidget;

namespace kestrin::window {

// Shows a modal error box owned by `owner` and returns when it has been
// closed. The window takes its boxes through this type so that a test can see
// them without a modal loop of its own.
using ErrorBoxPresenter =
    std::function<void(QWidget* owner, const std::string& text, const std::string& caption)>;

// The system's message box with the error icon and one OK button.
void ShowCriticalBox(QWidget* owner, const std::string& text, const std::string& caption);

}  // namespace kestrin::window
