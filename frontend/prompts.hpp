// The modal dialogs of the window: the open-file dialog and the message
// boxes. The window reaches them through this interface only, so that a test
// can answer them without anything blocking.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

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

    // The save-file dialog with one filter entry; the chosen path, or empty.
    virtual QString SaveFile(QWidget* parent, const QString& filter, const QString& path) = 0;

    // Asks for the rows and columns of a new board; none when cancelled.
    virtual std::optional<QSize> BoardSize(QWidget* parent) = 0;

    enum class Unsaved { Save, Discard, Cancel };
    // Asks what to do with the unsaved changes of `name` before it closes.
    virtual Unsaved AskUnsaved(QWidget* parent, const QString& name) = 0;
};

// The real dialogs: QFileDialog and QMessageBox.
class WidgetPrompts final : public Prompts {
public:
    QString OpenFile(QWidget* parent, const QString& filter, const QString& folder) override;
    void Message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                 const QString& details = QString()) override;
    QString SaveFile(QWidget* parent, const QString& filter, const QString& path) override;
    std::optional<QSize> BoardSize(QWidget* parent) override;
    Unsaved AskUnsaved(QWidget* parent, const QString& name) override;
};

}  // namespace interface
