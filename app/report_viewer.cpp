/*
 * Builds a frameless, fixed-size dialog that shows a report as read-only monospaced text under a
 * drawn top bar with a printer choice and print, save and close buttons. The constructor builds
 * the bar, fills the printer list and reads the font size; printing and saving both take the text
 * back out as lines and pass on the same font family and size. QtReportViewer builds a fresh
 * dialog for each buffer shown.
 */
#include "app/report_viewer.h"

#include "app/guarded.h"
#include "app/rtf_writer.h"
#include "config/config_files.h"
#include "config/text.h"
#include "print/dispatch.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantro {

namespace {

// Used for the on-screen font and for what is printed or saved, so all three match.
const QString kTextFamily = QStringLiteral("Lucida Console");

QFont ArialBold(int pixelSize)
{
    QFont font;
    // The families are tried in order, for machines that lack the first.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QToolButton *FlatButton(QWidget *parent, const QString &name, const QString &icon, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(26, 26));
    button->setGeometry(geometry);
    // NoFocus keeps keyboard focus from moving onto a bar button when it is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ReportViewerDialog::ReportViewerDialog(const InstallRoot &root, PrintSystem &printers, Prompts &prompts,
                                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      printers_(printers),
      prompts_(prompts)
{
    setObjectName(QStringLiteral("FormVisao"));
    setWindowTitle(QStringLiteral("Visualizador Relatório"));
    setFixedSize(1000, 600);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame"));
    frame->setStyleSheet(QStringLiteral("#Frame { background: rgb(43, 87, 154); border: 3px solid black; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);

    auto *topBar = new QWidget(frame);
    BuildTopBar(topBar);
    layout->addWidget(topBar);

    text_ = new QTextEdit(frame);
    text_->setObjectName(QStringLiteral("RichEdit1"));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setStyleSheet(QStringLiteral("QTextEdit { background: rgb(211, 211, 214); color: black; }"));
    layout->addWidget(text_);

    FillPrinters(root);
    // Kept in fontSize_ because printing and saving use this size later, not the widget's font.
    fontSize_ = ReadFontSize(root);
    QFont font;
    font.setFamilies({kTextFamily, QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(fontSize_);
    text_->setFont(font);

    // Centers the dialog over the parent; without a parent Qt's own placement applies.
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void ReportViewerDialog::BuildTopBar(QWidget *topBar)
{
    topBar->setObjectName(QStringLiteral("TopBar"));
    topBar->setFixedHeight(43);
    // The bar's picture: a light band, so the navy title reads on it.
    topBar->setStyleSheet(QStringLiteral(
        "#TopBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fc, stop:0.55 #d6e1f1, stop:1 #a9bfe0); }"
        "#ComboBox1 { font-weight: bold; font-size: 13px; }"));

    auto *title = new QLabel(QStringLiteral("Visualizador Relatório "), topBar);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(ArialBold(21));
    title->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    title->setAlignment(Qt::AlignCenter);
    // The title spans the whole bar; the combo box and buttons, made after it, draw on top of it.
    title->setGeometry(0, 0, 994, 43);

    printerBox_ = new QComboBox(topBar);
    printerBox_->setObjectName(QStringLiteral("ComboBox1"));
    printerBox_->setEditable(true);
    printerBox_->setFont(ArialBold(13));
    printerBox_->setGeometry(5, 8, 253, 26);

    connect(FlatButton(topBar, QStringLiteral("SpeedButton1"), QStringLiteral(":/app/print.svg"),
                       QRect(259, 5, 39, 32)),
            &QToolButton::clicked, this, [this] { Guarded(prompts_, [this] { PrintClick(); }); });
    connect(FlatButton(topBar, QStringLiteral("SpeedButton2"), QStringLiteral(":/app/save.svg"), QRect(296, 5, 49, 34)),
            &QToolButton::clicked, this, [this] { Guarded(prompts_, [this] { SaveClick(); }); });
    connect(FlatButton(topBar, QStringLiteral("SpeedButton3"), QStringLiteral(":/app/close.svg"),
                       QRect(994 - 46, 0, 46, 43)),
            &QToolButton::clicked, this, &QDialog::accept);
}

void ReportViewerDialog::FillPrinters(const InstallRoot &root)
{
    printerBox_->addItems(printers_.PrinterNames());
    // The first installed printer is chosen by default, or none when the list is empty.
    printerBox_->setCurrentIndex(printerBox_->count() > 0 ? 0 : -1);
    // The receipt setup's Line(12), trimmed, replaces that default only when the exact,
    // case-sensitive name is listed.
    const QString wanted = Trimmed(ReadReceiptSetup(root).Line(12));
    if (wanted.isEmpty())
        return;
    const int index = printerBox_->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        printerBox_->setCurrentIndex(index);
}

void ReportViewerDialog::SetText(const QString &text)
{
    text_->setPlainText(text);
}

QStringList ReportViewerDialog::Lines() const
{
    return text_->toPlainText().split(QLatin1Char('\n'));
}

void ReportViewerDialog::PrintClick()
{
    const int index = printerBox_->currentIndex();
    // The box is editable, so its text can differ from the selected item; only an unedited listed
    // name is used. Example: "Kitchen" selected but "Kit" typed, so the default printer gets the
    // job.
    const bool listed = index >= 0 && printerBox_->itemText(index) == printerBox_->currentText();
    const QString printer = listed ? printerBox_->currentText() : printers_.DefaultPrinter();
    PrintToPrinter(printers_, printer, Lines(), kTextFamily, fontSize_);
}

void ReportViewerDialog::SaveClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Arquivo Word (*.Doc)"));
    // The name always gets ".doc" appended, so no other suffix or overwrite question applies.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The content is RTF built from the text's lines, saved under the chosen name with ".doc"
    // appended.
    WriteRtfFile(dialog.selectedFiles().constFirst() + QStringLiteral(".doc"), Lines(), kTextFamily, fontSize_);
}

void QtReportViewer::Show(const PrintBuffer &buffer)
{
    // The dialog lives on the stack and exec blocks, so Show returns only after the staff close
    // the viewer.
    ReportViewerDialog viewer(root_, printers_, prompts_, parent_);
    viewer.SetText(buffer.Text());
    viewer.exec();
}

} // namespace vantro
