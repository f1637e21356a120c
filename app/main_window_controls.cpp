/*
 * Creates every control of the main form at fixed pixel positions over the 695-wide picture. The
 * layout is a title row, a left column with the QR code and address, and a middle column with the
 * web port, the web button and two bill choices. The right column holds five destination selectors
 * and the print settings. Two hidden overlay panels and three see-through buttons lie over the
 * picture. Small helpers give each widget its object name and geometry, and
 * BuildMainWindowControls collects the pointers in a MainWindowControls for the window. Qt stacks
 * later-created siblings above earlier ones, so the overlay panels are built after the areas they
 * cover.
 */
#include "app/main_window_controls.h"

#include "app/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vantro {

namespace {

// Shown in Label51 in the middle column, next to the QR code.
const QString kInstruction = QStringLiteral(
    "Aponte a câmera ou o leitor de QR Code do seu celular para este código e acesse o sistema. "
    "Se preferir, digite o IP do servidor no navegador do seu celular.");

// One caption per selector, in selector order: index 0 is the bill-closing printer, indices 1 to 4
// the kitchen printers.
const QString kSelectorLabels[5] = {
    QStringLiteral("Impressora Fechar Cupom"),  QStringLiteral("Impressora B Cozinha (1)"),
    QStringLiteral("Impressora B Cozinha (2)"), QStringLiteral("Impressora B Cozinha (3)"),
    QStringLiteral("Impressora B Cozinha (4)"),
};

// The first family installed on the system is used. Sizes are in pixels, the same unit as every
// geometry here, so text keeps fitting its fixed box.
QFont ArialFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Returns the same pointer with its own type, so the caller can go on configuring the widget.
template <typename Widget>
Widget *Place(Widget *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// Captions get no object name, so nothing finds them by name.
QLabel *Caption(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The number gives the name: Edit(box, 23) is named Edit23.
QLineEdit *Edit(QWidget *parent, int number, const QRect &geometry)
{
    return Place(new QLineEdit(parent), QStringLiteral("Edit%1").arg(number), geometry);
}

// Flat, captionless and see-through: the picture underneath shows the button.
QToolButton *PaintedButton(QWidget *form, const QString &name, const QString &tip, const QRect &geometry)
{
    auto *button = Place(new QToolButton(form), name, geometry);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:pressed { background: rgba(0, 0, 0, 40); border-radius: 6px; }"));
    return button;
}

// The style sheet selects the panel by its own object name, so the border and background do not
// spread to its children. A plain QWidget paints a style-sheet background only with
// WA_StyledBackground set. Panels start hidden.
QWidget *Panel(QWidget *form, const QString &name, const QRect &geometry)
{
    auto *panel = Place(new QWidget(form), name, geometry);
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: #fdfdf4; border: 1px solid #6d7f9c; border-radius: 6px; }").arg(name));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->hide();
    return panel;
}

// Five boxes 54 pixels apart, each 50 tall. The last one starts at 6 + 4 × 54 = 222 and ends at
// 272, inside the 280-pixel panel. Each box is also hidden on its own.
void BuildAddressPanel(QWidget *form, MainWindowControls &c)
{
    // Over the QR box: the printers' network addresses are edited while a "PS" selector is in use.
    c.addressPanel = Panel(form, QStringLiteral("Panel3"), QRect(14, 52, 222, 280));
    for (int n = 0; n < 5; ++n) {
        auto *box = Place(new QGroupBox(QStringLiteral("| End Rede Imp (%1) |").arg(n), c.addressPanel),
                          QStringLiteral("GroupBox%1").arg(n + 1), QRect(8, 6 + n * 54, 206, 50));
        box->hide();
        c.addressBoxes << box;
        // Fields are numbered 23 to 27 for boxes 0 to 4.
        c.addressFields << Edit(box, 23 + n, QRect(8, 20, 190, 22));
    }
}

void BuildPortPanel(QWidget *form, MainWindowControls &c)
{
    // Over the web area of the middle column, shown once "Informar Porta" is chosen.
    c.portPanel = Panel(form, QStringLiteral("Panel2"), QRect(244, 52, 222, 152));
    auto *title = Caption(c.portPanel, QStringLiteral("Informe Postas"), QRect(8, 4, 206, 18));
    title->setFont(ArialFont(12, true));
    title->setStyleSheet(QStringLiteral("color: navy;"));
    for (int n = 0; n < 5; ++n) {
        Caption(c.portPanel, QStringLiteral("Imp %1").arg(n), QRect(10, 26 + n * 24, 40, 22));
        c.portFields << Edit(c.portPanel, 29 + n, QRect(52, 26 + n * 24, 136, 22));
        auto *test = Place(new QToolButton(c.portPanel), QStringLiteral("TestPort%1").arg(n),
                           QRect(192, 26 + n * 24, 24, 22));
        test->setIcon(QIcon(QStringLiteral(":/app/print.svg")));
        test->setToolTip(QStringLiteral("Imprimir página de teste nesta porta"));
        c.testPortButtons << test;
    }
}

// The QR label is 200 × 205 at top left, so the code image is not centred. The address label below
// it wraps its text. The web port field starts at 80.
void BuildWebArea(QWidget *form, MainWindowControls &c)
{
    c.connectionCode = Place(new QLabel(form), QStringLiteral("Image1"), QRect(24, 60, 200, 205));
    c.connectionCode->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.addressLabel = Place(new QLabel(form), QStringLiteral("Label45"), QRect(18, 272, 212, 40));
    c.addressLabel->setFont(ArialFont(13, true));
    c.addressLabel->setAlignment(Qt::AlignCenter);
    c.addressLabel->setWordWrap(true);

    c.instructionLabel = Place(new QLabel(kInstruction, form), QStringLiteral("Label51"), QRect(246, 56, 218, 82));
    c.instructionLabel->setWordWrap(true);
    c.instructionLabel->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    Caption(form, QStringLiteral("Porta Servidor Web"), QRect(246, 144, 128, 22))->setFont(ArialFont(11, true));
    c.webPortField = Edit(form, 34, QRect(376, 144, 88, 22));
    c.webPortField->setText(QStringLiteral("80"));
    c.webButton = Place(new QPushButton(QStringLiteral("Server Web Off-Line"), form), QStringLiteral("BitBtn1"),
                        QRect(246, 172, 218, 30));
}

// Rows are 38 pixels apart from y = 54. Each row is a 14-pixel caption, then a 22-pixel selector;
// the fifth starts at 206 and its selector ends at 242, just above the check box at 246. Each
// warning mark sits at x = 681, right after the selector's edge at 680.
void BuildSettingsArea(QWidget *form, MainWindowControls &c)
{
    for (int n = 0; n < 5; ++n) {
        const int top = 54 + n * 38;
        Caption(form, kSelectorLabels[n], QRect(482, top, 198, 14))->setFont(ArialFont(11, true));
        c.selectors << DestinationSelector(form, QStringLiteral("ComboBox%1").arg(n + 1),
                                           QRect(482, top + 14, 198, 22));
        c.destinationMarks << DestinationMark(form, QStringLiteral("DestinationMark%1").arg(n + 1),
                                              QPoint(681, top + 17));
    }
    c.groupItemsBox = Place(new QCheckBox(QStringLiteral("Agrupar itens"), form), QStringLiteral("CheckBox1"),
                            QRect(482, 246, 198, 20));
    Caption(form, QStringLiteral("Linhas após impressao"), QRect(482, 270, 140, 22));
    c.feedLinesField = Edit(form, 22, QRect(624, 270, 56, 22));
    Caption(form, QStringLiteral("Tamanho da fonte"), QRect(482, 296, 140, 22));
    c.fontSizeField = Edit(form, 28, QRect(624, 296, 56, 22));
    c.promotionChoice = new RadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Ativar Promoção?"),
                                       QStringLiteral("Promoção ativada"), QStringLiteral("Desativada Promoção"), form);
    c.promotionChoice->setGeometry(482, 322, 198, 62);
}

} // namespace

MainWindowControls BuildMainWindowControls(QWidget *form)
{
    MainWindowControls c;
    // The form's font is the default for every control that does not set its own.
    form->setFont(ArialFont(11, false));

    c.titleLabel = Place(new QLabel(QStringLiteral("Vantro 26 plus Mobile (Interface)"), form),
                         QStringLiteral("Label52"), QRect(0, 8, 695, 30));
    c.titleLabel->setFont(ArialFont(20, true));
    c.titleLabel->setStyleSheet(QStringLiteral("color: navy;"));
    c.titleLabel->setAlignment(Qt::AlignCenter);

    BuildWebArea(form, c);
    c.closeBillChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Garçom pode fechar conta?"),
                                       QStringLiteral("Fecha conta"), QStringLiteral("Nao fecha a conta"), form);
    c.closeBillChoice->setGeometry(246, 214, 218, 58);
    c.reopenBillChoice = new RadioGroup(QStringLiteral("RadioGroup3"), QStringLiteral("Garçom pode reabrir conta?"),
                                        QStringLiteral("Reabrir conta"), QStringLiteral("Nao reabrir conta"), form);
    c.reopenBillChoice->setGeometry(246, 280, 218, 58);
    // Both bill choices are preset to item index 1.
    c.closeBillChoice->SetItemIndex(1);
    c.reopenBillChoice->SetItemIndex(1);
    // The port and address panels come after the columns, so they stack above the web area and the
    // QR code they cover.
    BuildSettingsArea(form, c);
    BuildPortPanel(form, c);
    BuildAddressPanel(form, c);

    // These sit over the buttons drawn in the picture, near its bottom edge.
    c.closeButton = PaintedButton(form, QStringLiteral("SpeedButton4"), QStringLiteral("Fechar"),
                                  QRect(22, 399, 101, 33));
    c.minimiseButton = PaintedButton(form, QStringLiteral("SpeedButton3"), QStringLiteral("Minimizar"),
                                     QRect(132, 399, 95, 33));
    c.saveButton = PaintedButton(form, QStringLiteral("SpeedButton2"), QStringLiteral("Confirmar/Gravar"),
                                 QRect(489, 395, 185, 37));
    return c;
}

// The combo gets its default completer only once it is editable, so completer() must be called
// after setEditable. NoInsert keeps typed text out of the list.
QComboBox *DestinationSelector(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *selector = Place(new QComboBox(parent), name, geometry);
    selector->setEditable(true);
    selector->setInsertPolicy(QComboBox::NoInsert);
    // Completion must not change the case of what is typed: destinations compare exactly.
    selector->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return selector;
}

// The standard warning icon, scaled to 14 pixels, in a 14 × 16 label that starts hidden.
QLabel *DestinationMark(QWidget *parent, const QString &name, const QPoint &at)
{
    auto *mark = Place(new QLabel(parent), name, QRect(at, QSize(14, 16)));
    mark->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(14, 14));
    mark->hide();
    return mark;
}

} // namespace vantro
