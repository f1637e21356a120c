#pragma once
// The controls of the main window, placed over its background picture. Each
// keeps the form's old name as its Qt object name (given in quotes below),
// by which tests and screenshots find it.
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QRect;
class QPushButton;
class QToolButton;
class QWidget;

namespace vantro {

class RadioGroup;

struct MainWindowControls {
    QList<QComboBox *> selectors;         // ComboBox1..ComboBox5
    QList<QLabel *> destinationMarks;     // DestinationMark1..5, beside a selector whose destination is amiss
    QList<QLineEdit *> addressFields;     // Edit23..Edit27
    QList<QLineEdit *> portFields;        // Edit29..Edit33
    QList<QToolButton *> testPortButtons; // TestPort0..TestPort4, beside the port fields
    QList<QWidget *> addressBoxes;        // "| End Rede Imp (n) |"
    QWidget *addressPanel = nullptr;
    QWidget *portPanel = nullptr;           // "Informe Postas"
    QLineEdit *feedLinesField = nullptr;    // "Edit22": blank lines after a ticket
    QLineEdit *fontSizeField = nullptr;     // "Edit28"
    QLineEdit *webPortField = nullptr;      // "Edit34": the web server's port
    QCheckBox *groupItemsBox = nullptr;     // "CheckBox1"
    RadioGroup *closeBillChoice = nullptr;  // "RadioGroup1": waiters may close a bill
    RadioGroup *promotionChoice = nullptr;  // "RadioGroup2"
    RadioGroup *reopenBillChoice = nullptr; // "RadioGroup3": waiters may reopen a bill
    QPushButton *webButton = nullptr;       // "BitBtn1": web server on/off
    QLabel *connectionCode = nullptr;       // "Image1": the QR code
    QLabel *addressLabel = nullptr;         // "Label45"
    QLabel *instructionLabel = nullptr;     // "Label51"
    QLabel *titleLabel = nullptr;           // "Label52"
    QToolButton *saveButton = nullptr;      // "SpeedButton2": Confirmar/Gravar
    QToolButton *minimiseButton = nullptr;  // "SpeedButton3": Minimizar
    QToolButton *closeButton = nullptr;     // "SpeedButton4": Fechar
};

// Creates every control on the 695 × 463 form, with the port panel and the
// address boxes hidden.
MainWindowControls BuildMainWindowControls(QWidget *form);

// An editable selector of destinations that keeps the case of what is typed.
QComboBox *DestinationSelector(QWidget *parent, const QString &name, const QRect &geometry);
// A hidden warning sign, 14 × 16, beside a selector whose destination is
// amiss; its tooltip says why.
QLabel *DestinationMark(QWidget *parent, const QString &name, const QPoint &at);

} // namespace vantro
