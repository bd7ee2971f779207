// The New View dialog (see UFNuevoView.h).
#include "dialogs/UFNuevoView.h"

#include "common/ObjetosSQL.h"
#include "common/UComun.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/SqlEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFNuevoView::TFNuevoView(SqliteQuery &consulta, QWidget *owner) : QDialog(owner), consulta_(consulta) {
    setObjectName(QStringLiteral("FNuevoView"));
    setWindowTitle(QStringLiteral("New View"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Label1 = NombrarControl(new QLabel(QStringLiteral("View Name"), this), "Label1", QStringLiteral("View Name"));
    EditNombre = NombrarControl(new QLineEdit(this), "EditNombre", QStringLiteral("View Name"));
    Label1->setBuddy(EditNombre);
    Label2 = NombrarControl(new QLabel(QStringLiteral("View Statement"), this), "Label2",
                            QStringLiteral("View Statement"));
    MemoSQL = NombrarControl(new SqlEditor(this), "MemoSQL", QStringLiteral("View Statement"));
    Label2->setBuddy(MemoSQL);
    CBTemporal = NombrarControl(new QCheckBox(QStringLiteral("Temporary View"), this), "CBTemporal",
                                QStringLiteral("Temporary View"));
    Button2 = NombrarControl(new QPushButton(QStringLiteral("Accept")), "Button2", QStringLiteral("Accept"));
    BCancelar = NombrarControl(new QPushButton(QStringLiteral("Cancel")), "BCancelar", QStringLiteral("Cancel"));
    QWidget *panel = CrearPanelBotones(this, "Panel1", {Button2, BCancelar});

    auto *g = new QGridLayout;
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(8);
    g->addWidget(Label1, 0, 0);
    g->addWidget(EditNombre, 0, 1);
    g->addWidget(Label2, 1, 0, 1, 2);
    g->addWidget(MemoSQL, 2, 0, 1, 2);
    g->addWidget(CBTemporal, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(g, 1);
    v->addWidget(panel);
    setMinimumSize(300, 330);
    resize(460, 380);

    connect(Button2, &QPushButton::clicked, this, comando([this] { Button2Click(); }));
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFNuevoView::Button2Click() {
    const QString nombre = Recortar(EditNombre->text());
    const bool temporal = CBTemporal->isChecked();
    const QString sentencia = MemoSQL->textoCRLF();
    if (nombre.isEmpty()) {
        prompts().mensaje(QStringLiteral("Please insert a view name."));
        return;
    }
    if (temporal)
        prompts().informacion(
            QStringLiteral("You are creating temporary view.\rIt will be droped when you close the connection."));
    // The statement is the user's to write; an empty or wrong one is SQLite's to refuse.
    if (EjecutarMostrandoError(consulta_, ArmarCreateView(nombre, sentencia, temporal)))
        accept();
}
