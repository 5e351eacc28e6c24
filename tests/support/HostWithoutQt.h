// For tests that play a host without Qt: the host has no event loop of its own, so the test
// acts on the library's dialog from a helper thread that waits for the application object.
#pragma once

#include <functional>

class QDialog;

namespace HostWithoutQt {

// Runs the action on the GUI thread, inside the dialog's modal loop, once a modal dialog is up.
// Call it before the entry point; it acts on the first dialog shown after that.
void whenDialogShown(const std::function<void(QDialog *dialog)> &action);

} // namespace HostWithoutQt
