/*
 * Shows each prompt as a modal Qt message box with only an OK button, parented to whichever window
 * is active when it opens.
 */
#include "app/qt_prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace vantro {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // exec blocks until the box is closed, so the caller resumes only after the staff dismiss it.
    box.exec();
}

} // namespace

void QtPrompts::Message(const QString &text)
{
    ShowBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text);
}

void QtPrompts::Information(const QString &text, const QString &caption)
{
    ShowBox(QMessageBox::Information, caption, text);
}

void QtPrompts::Error(const QString &text)
{
    ShowBox(QMessageBox::Critical, QApplication::applicationDisplayName(), text);
}

} // namespace vantro
