#include "prompts.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace interface {

QString WidgetPrompts::OpenFile(QWidget* parent, const QString& filter, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

void WidgetPrompts::Message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                            const QString& details) {
    QMessageBox box(parent);
    box.setIcon(icon == Icon::Information ? QMessageBox::Information
                : icon == Icon::Warning   ? QMessageBox::Warning
                                          : QMessageBox::Critical);
    box.setWindowTitle(title);
    box.setText(text);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace interface
