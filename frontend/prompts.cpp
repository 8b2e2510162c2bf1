/*
 * Runs each dialog modally and reduces the way it ends to a plain value. A cancelled dialog comes
 * back as an empty string, an empty optional or Unsaved::Cancel, so callers need no other signal.
 */
#include "prompts.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

#include "board_grid.hpp"

namespace interface {

QString WidgetPrompts::OpenFile(QWidget* parent, const QString& filter, const QString& folder) {
    // With an empty caption, Qt supplies the title.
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
    // Setting a detailed text adds the button that unfolds it, so the box goes without one when
    // there are no details.
    if (!details.isEmpty()) box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString WidgetPrompts::SaveFile(QWidget* parent, const QString& filter, const QString& path) {
    return QFileDialog::getSaveFileName(parent, QString(), path, filter);
}

std::optional<QSize> WidgetPrompts::BoardSize(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("New board"));
    // The dialog is the parent of these widgets and deletes them when it leaves scope, so no
    // delete is needed here.
    auto* rows = new QSpinBox(&dialog);
    rows->setRange(1, BoardGrid::kMaxRows);
    rows->setValue(16);
    auto* columns = new QSpinBox(&dialog);
    // A board is at least two columns wide, though it may have a single row.
    columns->setRange(2, 8192);
    columns->setValue(30);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("&Rows:"), rows);
    form->addRow(QStringLiteral("&Columns:"), columns);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // QSize takes the width first: the defaults, 16 rows and 30 columns, come back as QSize(30,
    // 16).
    return QSize(columns->value(), rows->value());
}

Prompts::Unsaved WidgetPrompts::AskUnsaved(QWidget* parent, const QString& name) {
    const auto answer = QMessageBox::warning(
        parent, QStringLiteral("Unsaved changes"),
        QStringLiteral("The board %1 has changes that are not saved.").arg(name),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return Unsaved::Save;
    if (answer == QMessageBox::Discard) return Unsaved::Discard;
    // Escape and the close button also end here, so closing the box keeps the changes.
    return Unsaved::Cancel;
}

}  // namespace interface
