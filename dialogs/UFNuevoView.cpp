// The New View dialog (see UFNuevoView.h).
#include "dialogs/UFNuevoView.h"

#include "common/ObjetosSQL.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/SqlEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the name edit, the SQL editor, the temporary flag and the two buttons, lays them out in a
// grid and connects the buttons. Button2 is the Accept button.
TFNuevoView::TFNuevoView(SqliteQuery &consulta, QWidget *owner) : QDialog(owner), consulta_(consulta) {
    PrepararDialogo(this, "FNuevoView", QStringLiteral("New View"));
    EditNombre = ConEtiqueta(Label1, "Label1", QStringLiteral("View Name"), new QLineEdit(this), "EditNombre");
    MemoSQL = ConEtiqueta(Label2, "Label2", QStringLiteral("View Statement"), new SqlEditor(this), "MemoSQL");
    CBTemporal = NombrarControl(new QCheckBox(QStringLiteral("Temporary View"), this), "CBTemporal",
                                QStringLiteral("Temporary View"));
    Button2 = NombrarControl(new QPushButton(QStringLiteral("&Accept")), "Button2", QStringLiteral("Accept"));
    BCancelar = NombrarControl(new QPushButton(QStringLiteral("&Cancel")), "BCancelar", QStringLiteral("Cancel"));
    MemoSQL->usarEnDialogo(Button2);
    QWidget *panel = CrearPanelBotones(this, "Panel1", {Button2, BCancelar});

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->addWidget(Label1, 0, 0);
    g->addWidget(EditNombre, 0, 1);
    g->addWidget(Label2, 1, 0, 1, 2);
    g->addWidget(MemoSQL, 2, 0, 1, 2);
    g->addWidget(CBTemporal, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    MontarDialogo(this, g, panel);
    setMinimumSize(300, 330);
    resize(460, 380);

    // Accept runs through comando. Cancel rejects straight away and touches no database.
    connect(Button2, &QPushButton::clicked, this, comando([this] { Button2Click(); }));
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFNuevoView::Button2Click() {
    // Both values are read before the call, so the lambda builds the statement from them.
    const bool temporal = CBTemporal->isChecked();
    const QString sentencia = MemoSQL->textoCRLF();
    // The statement is the user's to write; an empty or wrong one is SQLite's to refuse.
    if (CrearObjetoConNombre(
            consulta_, EditNombre->text(), QStringLiteral("Please insert a view name."), temporal,
            QStringLiteral("You are creating temporary view.\rIt will be droped when you close the connection."),
            [&](const QString &nombre) { return ArmarCreateView(nombre, sentencia, temporal); }))
        accept();
}
