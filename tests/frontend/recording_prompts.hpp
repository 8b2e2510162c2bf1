// Prompts that show nothing: the dialogs a test expects are answered from
// what it set beforehand, and every message box is recorded.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "prompts.hpp"

class RecordingPrompts final : public interface::Prompts {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QString details;
    };

    QString OpenFile(QWidget*, const QString& filter, const QString&) override {
        filters.append(filter);
        return nextFile;
    }

    void Message(QWidget*, Icon icon, const QString& title, const QString& text,
                 const QString& details) override {
        messages.append(Shown{icon, title, text, details});
    }

    QString SaveFile(QWidget*, const QString& filter, const QString&) override {
        filters.append(filter);
        return nextSaveFile;
    }

    std::optional<QSize> BoardSize(QWidget*) override { return nextBoardSize; }

    Unsaved AskUnsaved(QWidget*, const QString& name) override {
        askedUnsaved.append(name);
        return nextUnsaved;
    }

    QString nextFile;       // what the open-file dialog gives
    QString nextSaveFile;   // what the save-file dialog gives
    std::optional<QSize> nextBoardSize;  // what the new-board dialog gives (columns x rows)
    Unsaved nextUnsaved = Unsaved::Discard;
    QStringList askedUnsaved;  // the boards asked about
    QStringList filters;    // the filter of every open-file dialog shown
    QList<Shown> messages;  // every message box, in order
};
