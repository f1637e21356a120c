#pragma once
// The controls of the main window, placed over its background picture.
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vantro {

class RadioGroup;

struct PalmsControls {
    QList<QComboBox *> selectors;     // ComboBox1..ComboBox5
    QList<QLineEdit *> addressFields; // Edit23..Edit27
    QList<QLineEdit *> portFields;    // Edit29..Edit33
    QList<QToolButton *> testPortButtons; // TestPort0..TestPort4, beside the port fields
    QList<QWidget *> addressBoxes;    // "| End Rede Imp (n) |"
    QWidget *addressPanel = nullptr;
    QWidget *portPanel = nullptr;     // "Informe Postas"
    QLineEdit *Edit22 = nullptr;      // lines after printing
    QLineEdit *Edit28 = nullptr;      // font size
    QLineEdit *Edit34 = nullptr;      // web port
    QCheckBox *CheckBox1 = nullptr;
    RadioGroup *RadioGroup1 = nullptr;
    RadioGroup *RadioGroup2 = nullptr;
    RadioGroup *RadioGroup3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label45 = nullptr;
    QLabel *Label51 = nullptr;
    QLabel *Label52 = nullptr;
    QToolButton *SpeedButton2 = nullptr; // Confirmar/Gravar
    QToolButton *SpeedButton3 = nullptr; // Minimizar
    QToolButton *SpeedButton4 = nullptr; // Fechar
};

// Creates every control on the 695 × 463 form, with the port panel and the
// address boxes hidden.
PalmsControls BuildPalmsControls(QWidget *form);

} // namespace vantro
