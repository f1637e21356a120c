#pragma once
// The on-screen viewer of one ticket or receipt: print it on any installed
// printer, save it as a word-processor document, close.
#include "config/install_root.h"
#include "config/platform.h"
#include "print/print_system.h"

#include <QDialog>

class QComboBox;
class QTextEdit;

namespace vantro {

class ReportViewerDialog final : public QDialog {
    Q_OBJECT
public:
    ReportViewerDialog(const InstallRoot &root, PrintSystem &printers, Prompts &prompts, QWidget *parent = nullptr);

    void SetText(const QString &text);

private:
    void BuildTopBar(QWidget *frame);
    void FillPrinters(const InstallRoot &root);
    void PrintClick();
    void SaveClick();
    QStringList Lines() const;

    PrintSystem &printers_;
    Prompts &prompts_;
    QComboBox *printerBox_ = nullptr;
    QTextEdit *text_ = nullptr;
    int fontSize_ = 7;
};

// Opens a new viewer, modal over the parent, for every buffer shown.
class QtReportViewer final : public ReportViewer {
public:
    QtReportViewer(const InstallRoot &root, PrintSystem &printers, Prompts &prompts, QWidget *parent)
        : root_(root),
          printers_(printers),
          prompts_(prompts),
          parent_(parent)
    {
    }
    void Show(const PrintBuffer &buffer) override;

private:
    const InstallRoot &root_;
    PrintSystem &printers_;
    Prompts &prompts_;
    QWidget *parent_;
};

} // namespace vantro
