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

// The system's message box with the error icon and one OK button, wide
// enough that its title bar shows the caption whole.
void ShowCriticalBox(QWidget* owner, const std::string& text, const std::string& caption);

// The least width of a box whose title bar shows `caption` whole: the caption
// in the system's title font, with room for the title bar's icon and buttons.
int BoxWidthForCaption(const std::string& caption);

}  // namespace kestrin::window
