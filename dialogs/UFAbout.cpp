// The About box (see UFAbout.h).
#include "dialogs/UFAbout.h"

#include "common/Producto.h"
#include "common/Version.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain-text format makes the web address and mail address show exactly as given, never read as
// rich text or markup.
QLabel *etiqueta(const QString &text, const char *name, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The family is asked for by name, and the SansSerif hint lets font matching pick another
// sans-serif face when that family is not installed. The size is in pixels rather than points.
QFont fuente(const char *familia, int pixeles, bool negrita = false) {
    QFont f(QString::fromLatin1(familia));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    return f;
}

} // namespace

// The window has a white logo column on the left and a text column on the right, both above the
// coloured panel holding Close. It is fixed at 408 by 238.
TFAbout::TFAbout(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Every child label inherits this font unless it sets its own, as Label3 does.
    setFont(fuente("Tahoma", 11));

    // The logo on its white panel at the top left.
    auto *blanco = new QWidget(this);
    blanco->setObjectName(QStringLiteral("Panel2"));
    blanco->setAutoFillBackground(true);
    QPalette pal = blanco->palette();
    pal.setColor(QPalette::Window, Qt::white);
    blanco->setPalette(pal);
    // A width of 166 is the 150-pixel image plus the layout's 8-pixel margins on each side.
    blanco->setFixedWidth(166);
    Image1 = new QLabel(blanco);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(150, 137);
    Image1->setAlignment(Qt::AlignCenter);
    // If the resource fails to load, no pixmap is set and the label keeps its fixed 150 by 137
    // size, so the layout does not change.
    const QPixmap logo(QStringLiteral(":/tarnwick/tarnwick256.png"));
    if (!logo.isNull())
        Image1->setPixmap(logo.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->setAccessibleName(QStringLiteral("Tarnwick logo"));
    auto *vb = new QVBoxLayout(blanco);
    vb->setContentsMargins(8, 8, 8, 8);
    vb->addWidget(Image1);
    vb->addStretch(1);

    Label3 = etiqueta(QStringLiteral("Tarnwick"), "Label3", this);
    Label3->setFont(fuente("Verdana", 13, true));
    Label4 = etiqueta(QStringLiteral("Tarnwick is a GUI to simplify the management of SQLite databases."), "Label4", this);
    Label4->setWordWrap(true);
    Label5 = etiqueta(DireccionWebProducto(), "Label5", this);
    Label6 = etiqueta(CorreoSoporte(), "Label6", this);
    Label2 = etiqueta(QStringLiteral("2006 - 02 - 16"), "Label2", this);
    Label1 = etiqueta(QStringLiteral("Version:"), "Label1", this);
    // The version label starts empty and FormCreate fills it in.
    LabelVersion = etiqueta(QString(), "LabelVersion", this);
    // Making these labels selectable lets the user copy the address, the mail address and the
    // version.
    for (QLabel *l : {Label5, Label6, LabelVersion})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *texto = new QVBoxLayout;
    texto->setContentsMargins(12, 12, 12, 8);
    texto->setSpacing(6);
    texto->addWidget(Label3);
    texto->addWidget(Label4);
    texto->addSpacing(6);
    texto->addWidget(Label5);
    texto->addWidget(Label6);
    // This stretch pushes the date and the version line to the bottom of the text column.
    texto->addStretch(1);
    texto->addWidget(Label2);
    auto *version = new QHBoxLayout;
    version->addWidget(Label1);
    // A stretch factor of 1 gives the version text all the width left beside its caption.
    version->addWidget(LabelVersion, 1);
    texto->addLayout(version);

    auto *arriba = new QHBoxLayout;
    arriba->setContentsMargins(0, 0, 0, 0);
    arriba->setSpacing(0);
    arriba->addWidget(blanco);
    arriba->addLayout(texto, 1);

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("Close"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Button1->text());
    Button1->setMinimumWidth(75);
    auto *barra = new QHBoxLayout(panel);
    barra->setContentsMargins(8, 8, 8, 8);
    barra->addStretch(1);
    barra->addWidget(Button1);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(arriba, 1);
    v->addWidget(panel);
    // The size is set after the layout is built, and because it is fixed the layout cannot grow or
    // shrink the window.
    setFixedSize(408, 238);

    // Close accepts the dialog, and that result is what Ejecutar returns.
    connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
    // FormCreate must run after LabelVersion has been created, because it writes into that label.
    FormCreate();
}

void TFAbout::FormCreate() { LabelVersion->setText(VersionPrograma()); }

int TFAbout::Ejecutar() { return prompts().ejecutar(*this); }
