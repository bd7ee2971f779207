// The value window (see VentanaValor.h).
#include "widgets/VentanaValor.h"

#include "common/ArchivoSeguro.h"
#include "common/Json.h"
#include "data/AppError.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/VisorHex.h"
#include "widgets/VisorImagen.h"
#include "widgets/VisorJson.h"
#include "widgets/VisorTexto.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The largest value SQLite stores by default; a larger file is refused before it is read.
constexpr qint64 kMayorValor = 1000000000;

int pagina(VistaValor v) { return int(v); }

} // namespace

VentanaValor::VentanaValor(Valor valor, QWidget *parent)
    : QDialog(parent), valor_(std::move(valor)), actual_(valor_.contenido), resto_(valor_.resto) {
    completo_ = !resto_;
    setObjectName(QStringLiteral("VentanaValor"));
    setWindowTitle(valor_.titulo);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    pestanas_ = new QTabWidget(this);
    pestanas_->setObjectName(QStringLiteral("PestanasValor"));
    pestanas_->setAccessibleName(QStringLiteral("Views"));

    pilaTexto_ = new QStackedWidget(this);
    visor_ = new VisorTexto(pilaTexto_);
    visor_->setObjectName(QStringLiteral("VisorTexto"));
    visor_->setAccessibleName(QStringLiteral("Text"));
    editorTexto_ = new QPlainTextEdit(pilaTexto_);
    editorTexto_->setObjectName(QStringLiteral("EditorTextoValor"));
    editorTexto_->setAccessibleName(QStringLiteral("Text"));
    editorTexto_->setTabChangesFocus(true);
    editorTexto_->setReadOnly(true);
    editorTexto_->setFont(visor_->font());
    pilaTexto_->addWidget(editorTexto_);
    pilaTexto_->addWidget(visor_);
    hex_ = new VisorHex(this);
    hex_->setObjectName(QStringLiteral("VisorHex"));
    hex_->setAccessibleName(QStringLiteral("Hex"));
    imagen_ = new VisorImagen(this);
    imagen_->setObjectName(QStringLiteral("VisorImagen"));
    imagen_->setAccessibleName(QStringLiteral("Image"));
    json_ = new VisorJson(this);
    json_->setObjectName(QStringLiteral("VisorJson"));
    pestanas_->addTab(pilaTexto_, QStringLiteral("Text"));
    pestanas_->addTab(hex_, QStringLiteral("Hex"));
    pestanas_->addTab(imagen_, QStringLiteral("Image"));
    pestanas_->addTab(json_, QStringLiteral("JSON"));
    for (int i = 0; i < 4; ++i) {
        pestanas_->setTabToolTip(i, QStringLiteral("Ctrl+%1").arg(i + 1));
        auto *atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(atajo, &QShortcut::activated, this, [this, i] { mostrarVista(VistaValor(i)); });
    }

    tamano_ = new QLabel(this);
    tamano_->setObjectName(QStringLiteral("LabelTamano"));
    tamano_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    aplicar_ = new QPushButton(QStringLiteral("Apply"), this);
    aplicar_->setObjectName(QStringLiteral("BAplicarValor"));
    nulo_ = new QPushButton(QStringLiteral("Set NULL"), this);
    nulo_->setObjectName(QStringLiteral("BNuloValor"));
    cargar_ = new QPushButton(QStringLiteral("Load from File..."), this);
    cargar_->setObjectName(QStringLiteral("BCargarValor"));
    guardar_ = new QPushButton(QStringLiteral("Save to File..."), this);
    guardar_->setObjectName(QStringLiteral("BGuardarValor"));
    auto *cerrar = new QPushButton(QStringLiteral("Close"), this);
    cerrar->setObjectName(QStringLiteral("BCerrarValor"));
    cerrar->setDefault(true);
    // Only a cell that can be changed offers to change it.
    for (QPushButton *b : {aplicar_, nulo_, cargar_}) {
        b->setAutoDefault(false);
        b->setVisible(bool(valor_.cambiar));
    }
    guardar_->setAutoDefault(false);

    auto *botones = new QHBoxLayout;
    botones->addWidget(tamano_, 1);
    botones->addWidget(aplicar_);
    botones->addWidget(nulo_);
    botones->addWidget(cargar_);
    botones->addWidget(guardar_);
    botones->addWidget(cerrar);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pestanas_, 1);
    lay->addLayout(botones);

    connect(aplicar_, &QPushButton::clicked, this, comando([this] { aplicar(); }));
    connect(nulo_, &QPushButton::clicked, this, comando([this] { ponerNulo(); }));
    connect(cargar_, &QPushButton::clicked, this, comando([this] { cargar(); }));
    connect(guardar_, &QPushButton::clicked, this, comando([this] { guardar(); }));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(pestanas_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!eligiendo_)
            vistaElegida_ = true;
        prepararPagina(i);
        rotular();
    });
    connect(editorTexto_, &QPlainTextEdit::modificationChanged, this, [this] { rotular(); });
    connect(json_, &VisorJson::modificacionCambiada, this, [this] { rotular(); });

    resize(760, 520);
    mostrarContenido();
    if (resto_) {
        // The rest is read in pieces between repaints into one buffer of the value's
        // size, which the views show as it grows without a copy. A window on screen
        // starts once its first screen is painted (the window and its views paint in one
        // pass), so the start shows at once.
        if (valor_.total > 0)
            leido_.reserve(qsizetype(valor_.total));
        auto *reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, [this, reloj] {
            if (isVisible() && !pintada_)
                return;
            leerTrozo();
            if (!resto_)
                reloj->stop();
        });
        reloj->start(0);
    }
}

void VentanaValor::paintEvent(QPaintEvent *e) {
    QDialog::paintEvent(e);
    pintada_ = true;
}

VentanaValor::~VentanaValor() {
    // A picture still being decoded reads the value's bytes: it stops before they go.
    imagen_->cancelar();
}

VistaValor VentanaValor::vista() const { return VistaValor(pestanas_->currentIndex()); }

void VentanaValor::mostrarVista(VistaValor v) {
    pestanas_->setCurrentIndex(pagina(v));
    prepararPagina(pagina(v));
}

bool VentanaValor::textoEditable() const {
    return valor_.cambiar && !valor_.columnaBinaria && completo_ && !incompleto_;
}

void VentanaValor::mostrarContenido() {
    for (bool &b : paginaAlDia_)
        b = false;
    elegirVista();
    prepararPagina(pestanas_->currentIndex());
    rotular();
}

void VentanaValor::elegirVista() {
    if (vistaElegida_)
        return;
    VistaValor v = vistaInicial(actual_.tipo, actual_.bytes, completo_, false);
    // A picture is shown while it is decoded; one Qt cannot read gives way to Hex then.
    if (podriaSerImagen(actual_.tipo, actual_.bytes))
        v = VistaValor::Imagen;
    eligiendo_ = true;
    pestanas_->setCurrentIndex(pagina(v));
    eligiendo_ = false;
}

void VentanaValor::prepararPagina(int i) {
    if (i < 0 || i > 3 || paginaAlDia_[i])
        return;
    const QByteArray &b = actual_.bytes;
    switch (VistaValor(i)) {
    case VistaValor::Texto:
        // A value of megabytes, one still being read, and a BLOB's bytes go to the view
        // that pages from them; the rest to an editor that selects and copies.
        if (actual_.tipo == CellType::Blob || !completo_ || valorGrande(b.constData(), b.size())) {
            visor_->setTexto(b);
            pilaTexto_->setCurrentWidget(visor_);
        } else {
            editorTexto_->setPlainText(QString::fromUtf8(b));
            editorTexto_->setPlaceholderText(actual_.tipo == CellType::Null ? QStringLiteral("NULL") : QString());
            editorTexto_->setReadOnly(!textoEditable());
            editorTexto_->document()->setModified(false);
            pilaTexto_->setCurrentWidget(editorTexto_);
        }
        break;
    case VistaValor::Hex:
        hex_->setDatos(b, completo_ ? -1 : valor_.total);
        break;
    case VistaValor::Imagen:
        if (!completo_) {
            imagen_->mostrarTexto(incompleto_ ? QStringLiteral("The value could not be read whole.")
                                              : QStringLiteral("Reading the value..."));
            return; // shown again once the value is whole
        }
        if (actual_.tipo == CellType::Blob) {
            imagen_->mostrar(b, [this](bool ok) {
                // Qt cannot read it: the first view is Hex after all.
                if (!ok && !vistaElegida_ && vista() == VistaValor::Imagen) {
                    eligiendo_ = true;
                    mostrarVista(VistaValor::Hex);
                    eligiendo_ = false;
                }
            });
        } else if (actual_.tipo == CellType::Text) {
            imagen_->mostrarTexto(QStringLiteral("A text value is not shown as an image."));
        } else {
            imagen_->mostrarTexto(actual_.tipo == CellType::Null ? QStringLiteral("NULL")
                                                                 : QStringLiteral("A number is not an image."));
        }
        break;
    case VistaValor::Json:
        if (!completo_) {
            json_->setAviso(incompleto_ ? QStringLiteral("The value could not be read whole.")
                                        : QStringLiteral("Reading the value..."));
            return;
        }
        if (actual_.tipo == CellType::Null)
            json_->setAviso(QStringLiteral("NULL"));
        else
            json_->setTexto(b, textoEditable());
        break;
    }
    paginaAlDia_[i] = true;
}

void VentanaValor::leerTrozo() {
    // About a hundredth of a second of reading at a time.
    constexpr qint64 kTrozo = qint64(4) << 20;
    const qsizetype antes = leido_.size();
    bool quedan = false;
    try {
        quedan = resto_(leido_, kTrozo);
    } catch (const std::exception &e) {
        resto_ = nullptr;
        incompleto_ = true;
        for (int i : {pagina(VistaValor::Imagen), pagina(VistaValor::Json)})
            paginaAlDia_[i] = false;
        prepararPagina(pestanas_->currentIndex());
        rotular();
        prompts().mensaje(QStringLiteral("The value could not be read whole: ") + textoError(e));
        return;
    }
    // The start the window was given may be older than what is stored now: the first
    // piece read replaces it, the later ones extend it.
    actual_.bytes = QByteArray::fromRawData(leido_.constData(), leido_.size());
    const int t = pagina(VistaValor::Texto), h = pagina(VistaValor::Hex);
    if (paginaAlDia_[t]) {
        if (antes == 0)
            visor_->setTexto(actual_.bytes);
        else
            visor_->ampliarTexto(actual_.bytes);
    }
    if (paginaAlDia_[h]) {
        if (antes == 0)
            hex_->setDatos(actual_.bytes, valor_.total);
        else
            hex_->ampliarDatos(actual_.bytes);
    }
    if (!quedan) {
        resto_ = nullptr;
        completado();
    }
    rotular();
}

void VentanaValor::completado() {
    completo_ = true;
    // The views that wait for the whole value; Text and Hex already show it.
    for (int i : {pagina(VistaValor::Imagen), pagina(VistaValor::Json)})
        paginaAlDia_[i] = false;
    elegirVista();
    prepararPagina(pestanas_->currentIndex());
}

void VentanaValor::rotular() {
    const bool lectura = bool(resto_) || incompleto_;
    const qint64 n = actual_.bytes.size();
    if (resto_) {
        tamano_->setText(QStringLiteral("Reading the value: ") + textoTamano(n) + QStringLiteral(" of ") +
                         textoTamano(valor_.total) + QStringLiteral("..."));
    } else if (incompleto_) {
        tamano_->setText(QStringLiteral("Only ") + textoTamano(n) + QStringLiteral(" of ") +
                         textoTamano(valor_.total) + QStringLiteral(" could be read; shown read-only"));
    } else {
        QString t;
        switch (actual_.tipo) {
        case CellType::Null: t = QStringLiteral("NULL"); break;
        case CellType::Integer: t = QStringLiteral("Integer"); break;
        case CellType::Real: t = QStringLiteral("Real"); break;
        case CellType::Text:
            t = textoTamano(n) + QStringLiteral(" of text");
            if (!QByteArrayView(actual_.bytes).isValidUtf8())
                t += QStringLiteral(" (not valid UTF-8: faulty bytes show as \uFFFD)");
            break;
        case CellType::Blob: t = descripcionValor(CellType::Blob, actual_.bytes, n); break;
        }
        const bool soloLectura = !valor_.cambiar || (actual_.tipo == CellType::Text && paginaAlDia_[0] &&
                                                     pilaTexto_->currentWidget() == visor_);
        if (soloLectura)
            t += QStringLiteral(", shown read-only");
        tamano_->setText(t);
    }
    // What is shown is not yet (or not) the whole value: it is not saved as if it were,
    // and nothing is loaded over a value still being read.
    guardar_->setEnabled(!lectura && actual_.tipo != CellType::Null);
    cargar_->setEnabled(!lectura);
    nulo_->setEnabled(!lectura && actual_.tipo != CellType::Null);
    const VistaValor v = vista();
    const bool editado = (v == VistaValor::Texto && pilaTexto_->currentWidget() == editorTexto_ &&
                          paginaAlDia_[0] && editorTexto_->document()->isModified()) ||
                         (v == VistaValor::Json && paginaAlDia_[3] && json_->modificado());
    aplicar_->setEnabled(textoEditable() && editado);
}

bool VentanaValor::cambiar(const QVariant &nuevo) {
    // No view may go on reading the old bytes: they may go with the cell's old value.
    const Contenido anterior = actual_;
    imagen_->cancelar();
    visor_->setTexto(QByteArray());
    hex_->setDatos(QByteArray());
    for (bool &b : paginaAlDia_)
        b = false;
    Contenido ahora;
    if (!valor_.cambiar(nuevo, ahora)) {
        // Refused: the cell keeps its value, and its bytes are still there.
        actual_ = anterior;
        mostrarContenido();
        return false;
    }
    actual_ = ahora;
    cargado_.clear();
    mostrarContenido();
    return true;
}

void VentanaValor::guardar() {
    FileDialogOptions o;
    const QByteArray formato = actual_.tipo == CellType::Blob ? formatoImagenPorFirma(actual_.bytes) : QByteArray();
    o.defaultExt = !formato.isEmpty() ? QString::fromLatin1(formato == "jpeg" ? "jpg" : formato)
                   : actual_.tipo == CellType::Blob ? QStringLiteral("bin")
                                                    : QStringLiteral("txt");
    const QString path = prompts().guardarArchivo(o);
    if (path.isEmpty())
        return;
    // The bytes as they are held: what the database has, nothing converted.
    EscribirArchivoSeguro(path, actual_.bytes);
}

void VentanaValor::cargar() {
    FileDialogOptions o;
    o.filter = valor_.columnaBinaria ? QStringLiteral("All files (*.*)|*.*")
                                     : QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    const QString path = prompts().abrirArchivo(o);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir())
        throw AppError(QStringLiteral("\"%1\" is a folder, not a file; the value was not changed.").arg(path));
    if (info.size() > kMayorValor)
        throw AppError(QStringLiteral("\"%1\" is larger than the %2 a value can hold; the value was not changed.")
                           .arg(path, textoTamano(kMayorValor)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read \"%1\": %2; the value was not changed.").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read \"%1\": %2; the value was not changed.").arg(path, f.errorString()));
    QVariant nuevo;
    if (valor_.columnaBinaria) {
        cargado_ = std::move(bytes);
        nuevo = cargado_;
    } else {
        if (!QByteArrayView(bytes).isValidUtf8())
            throw AppError(QStringLiteral("The file is not UTF-8 text; the value was not changed."));
        nuevo = QString::fromUtf8(bytes);
    }
    // A new value: the view that suits it, as at the window's opening.
    const bool elegida = vistaElegida_;
    vistaElegida_ = false;
    if (!cambiar(nuevo))
        vistaElegida_ = elegida;
}

void VentanaValor::ponerNulo() { cambiar(QVariant()); }

void VentanaValor::aplicar() {
    if (vista() == VistaValor::Json) {
        const QByteArray texto = json_->texto();
        const AnalisisJson a = analizarJson(texto);
        if (!a.valido) {
            json_->irAByte(a.byte);
            json_->setFocus();
            throw AppError(a.mensaje() + QStringLiteral("; the value was not changed."));
        }
        cambiar(QString::fromUtf8(texto));
        return;
    }
    cambiar(editorTexto_->toPlainText());
}
