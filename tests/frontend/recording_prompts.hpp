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

    QString nextFile;       // what the open-file dialog gives
    QStringList filters;    // the filter of every open-file dialog shown
    QList<Shown> messages;  // every message box, in order
};
