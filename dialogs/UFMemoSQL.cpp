// The SQL Statement dialog (see UFMemoSQL.h).
#include "dialogs/UFMemoSQL.h"

#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Glifos.h"
#include "widgets/Prompts.h"
#include "widgets/SqlEditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kAnchoExterior = 604;
constexpr int kAltoExterior = 252;
} // namespace

TFMemoSQL::TFMemoSQL(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FMemoSQL"));
    setWindowTitle(QStringLiteral("SQL Statement"));
    // Sizeable, system menu only: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    MemoSQL = new SqlEditor(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setAccessibleName(windowTitle());

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setFixedHeight(41);
    // Alt+P, Alt+A and Alt+C press the buttons from the editor.
    BitBtn1 = new QPushButton(QStringLiteral("&Print"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("Print"));
    BitBtn1->setIcon(GlifoImprimir());
    BAccept = new QPushButton(QStringLiteral("&Accept"), panel);
    BAccept->setObjectName(QStringLiteral("BAccept"));
    BAccept->setAccessibleName(QStringLiteral("Accept"));
    BCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAccessibleName(QStringLiteral("Cancel"));
    MemoSQL->usarEnDialogo(BAccept);
    for (QPushButton *b : {BitBtn1, BAccept, BCancel}) {
        b->setMinimumWidth(75);
        b->setAutoDefault(false);
    }

    auto *botones = new QHBoxLayout(panel);
    botones->setContentsMargins(8, 8, 8, 8);
    botones->setSpacing(8);
    botones->addWidget(BitBtn1);
    botones->addStretch(1);
    botones->addWidget(BAccept);
    botones->addWidget(BCancel);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(MemoSQL, 1);
    v->addWidget(panel);

    connect(BAccept, &QPushButton::clicked, this, [this] { BAcceptClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { BCancelClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, comando([this] { BitBtn1Click(); }));

    resize(kAnchoExterior, kAltoExterior);
}

int TFMemoSQL::Ejecutar() {
    MemoSQL->reemplazarTodo(SQL);
    textoCargado_ = true;
    return prompts().ejecutar(*this);
}

void TFMemoSQL::SoloMostrar() {
    // The layout keeps the buttons at the right edge, so with Cancel hidden Accept moves
    // into its place.
    BCancel->hide();
}

void TFMemoSQL::MostrarSQL(const QString &sql, const std::function<void(const QStringList &)> &imprimir) {
    TFMemoSQL dlg;
    dlg.SQL = sql;
    dlg.Imprimir = imprimir;
    dlg.SoloMostrar();
    dlg.Ejecutar();
}

void TFMemoSQL::BAcceptClick() {
    Aceptado = true;
    SQL = MemoSQL->text();
    accept();
}

void TFMemoSQL::BCancelClick() {
    Aceptado = false;
    reject();
}

std::function<void(const QStringList &)> TFMemoSQL::ImprimirPorOmision;

void TFMemoSQL::BitBtn1Click() {
    if (Imprimir)
        Imprimir(MemoSQL->lineas());
    else if (ImprimirPorOmision)
        ImprimirPorOmision(MemoSQL->lineas());
}

void TFMemoSQL::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A caller that runs the dialog without Ejecutar() still sees its text.
    if (!textoCargado_) {
        textoCargado_ = true;
        MemoSQL->reemplazarTodo(SQL);
    }
    // The size is the window's outer size; once the window system reports its frame,
    // take the frame off the client area.
    if (!tamanoExteriorAjustado_ && windowHandle()) {
        const QMargins m = windowHandle()->frameMargins();
        if (!m.isNull()) {
            tamanoExteriorAjustado_ = true;
            resize(kAnchoExterior - m.left() - m.right(), kAltoExterior - m.top() - m.bottom());
        }
    }
}
