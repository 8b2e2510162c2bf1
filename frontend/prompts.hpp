// The modal dialogs of the window: the open-file dialog and the message
// boxes. The window reaches them through this interface only, so that a test
// can answer them without anything blocking.
#pragma once

#include <QString>

class QWidget;

namespace interface {

class Prompts {
public:
    enum class Icon { Information, Warning, Critical };

    virtual ~Prompts() = default;

    // Shows the open-file dialog with one filter entry ("Name (*.ext)") and
    // waits until it closes; the chosen path, or empty when nothing was chosen.
    virtual QString OpenFile(QWidget* parent, const QString& filter, const QString& folder) = 0;

    // Shows a message box with one OK button and waits until it closes.
    // `details`, when given, can be unfolded below the text.
    virtual void Message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                         const QString& details = QString()) = 0;
};

// The real dialogs: QFileDialog and QMessageBox.
class WidgetPrompts final : public Prompts {
public:
    QString OpenFile(QWidget* parent, const QString& filter, const QString& folder) override;
    void Message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                 const QString& details = QString()) override;
};

}  // namespace interface
