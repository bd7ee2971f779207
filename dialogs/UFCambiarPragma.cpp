// The Modify Pragma dialog (see UFCambiarPragma.h).
#include "dialogs/UFCambiarPragma.h"

#include "common/Pragmas.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFCambiarPragma::TFCambiarPragma(QWidget *owner) : QDialog(owner) {
    PrepararDialogo(this, "FCambiarPragma", QStringLiteral("Modify Pragma"));
    setFixedSize(304, 262);

    auto etiqueta = [this](const QString &texto, const char *nombre, int x, int y, int ancho, bool negrita) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setGeometry(x, y, ancho, 18);
        l->setTextFormat(Qt::PlainText);
        if (negrita) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    Label1 = etiqueta(QStringLiteral("Selected Pragma:"), "Label1", 10, 12, 110, false);
    LabelSelectedPragma = etiqueta(QString(), "LabelSelectedPragma", 124, 12, 170, true);
    Label2 = etiqueta(QStringLiteral("Actual Value:"), "Label2", 10, 34, 110, false);
    LabelActualPragmaValue = etiqueta(QString(), "LabelActualPragmaValue", 124, 34, 170, true);
    Label3 = etiqueta(QStringLiteral("Select New Value:"), "Label3", 10, 60, 200, false);

    LBPragmasValues = new QListWidget(this);
    LBPragmasValues->setObjectName(QStringLiteral("LBPragmasValues"));
    LBPragmasValues->setAccessibleName(QStringLiteral("Select New Value:"));
    LBPragmasValues->setSelectionMode(QAbstractItemView::SingleSelection);
    LBPragmasValues->setGeometry(10, 80, 284, 126);
    Label3->setBuddy(LBPragmasValues);

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setGeometry(0, 221, 304, 41);
    Button2 = new QPushButton(QStringLiteral("Update Value"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(110, 8, 100, 25);
    Button1 = new QPushButton(QStringLiteral("Cancel"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(218, 8, 76, 25);
    // With auto-default off, Enter in the dialog presses neither button on its own, so a change is
    // only made by an explicit click.
    for (QPushButton *b : {Button2, Button1})
        b->setAutoDefault(false);

    connect(Button2, &QPushButton::clicked, this, comando([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Only the first selected item is used; the list allows only one.
void TFCambiarPragma::Button2Click() {
    const QList<QListWidgetItem *> sel = LBPragmasValues->selectedItems();
    if (sel.isEmpty()) {
        prompts().mensaje(QStringLiteral("To change the value you have to select one from the list"));
        return;
    }
    const QString sql = SentenciaCambiarPragma(LabelSelectedPragma->text(), sel.first()->text(),
                                               TipoValor == QLatin1String("textual"));
    // The statement is shown before it runs, so the user sees it even when Ejecutar then throws
    // and the dialog stays open.
    prompts().mensaje(sql);
    if (Ejecutar)
        Ejecutar(sql);
    if (Refrescar)
        Refrescar();
    // Reached only after Ejecutar and Refrescar have returned normally.
    accept();
}

void TFCambiarPragma::Button1Click() { reject(); }
