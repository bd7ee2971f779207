// Navigator buttons, their glyphs (drawn here, so they look the same under every style)
// and the rules that enable them (see DBNavigator.h).
#include "widgets/DBNavigator.h"

#include "data/AppError.h"
#include "widgets/ColoresFijos.h"
#include "widgets/Comandos.h"
#include "widgets/Glifos.h"
#include "widgets/Prompts.h"
#include "widgets/TableDataController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

namespace {

// One button's objectName and its tooltip; the tooltip also serves as its accessible name.
struct Definicion {
    const char *nombre;
    const char *ayuda;
};

// Indexed by Boton value: the entries must stay in the enum's order, because nombreBoton and the
// constructor read them by index.
const Definicion kBotones[DBNavigator::NumBotones] = {
    {"nbFirst", "First record"},   {"nbPrior", "Prev record"},    {"nbNext", "Next record"},
    {"nbLast", "Last record"},     {"nbInsert", "Insert record"}, {"nbDelete", "Delete record"},
    {"nbEdit", "Edit record"},     {"nbPost", "Save changes"},    {"nbCancel", "Cancel changes"},
    {"nbRefresh", "Refresh data"},
};

// A 16×16 glyph drawn at twice the size for sharp edges on dense screens.
// Its colours are the layout's, or their like on a dark palette `pal`.
QIcon glifo(DBNavigator::Boton b, const QPalette &pal) {
    const qreal s = 2.0;
    QPixmap pm(int(16 * s), int(16 * s));
    pm.setDevicePixelRatio(s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One ink for most glyphs: the layout's navy under a light palette, or a lighter version of it
    // under a dark one. Post and Cancel set their own green and red pens.
    const QColor tinta = ColorFijo(QColor(40, 60, 110), pal);
    p.setPen(Qt::NoPen);
    p.setBrush(tinta);
    auto triangulo = [&](QPointF a, QPointF b2, QPointF c) {
        const QPointF pts[] = {a, b2, c};
        p.drawPolygon(pts, 3);
    };
    // Coordinates are in 16×16 logical units. First and Last pair a triangle with a bar, Insert is
    // a plus, and Delete is the plus's bar alone.
    switch (b) {
    case DBNavigator::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangulo({12, 3}, {12, 13}, {6, 8});
        break;
    case DBNavigator::Prior: triangulo({11, 3}, {11, 13}, {5, 8}); break;
    case DBNavigator::Next: triangulo({5, 3}, {5, 13}, {11, 8}); break;
    case DBNavigator::Last:
        triangulo({4, 3}, {4, 13}, {10, 8});
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case DBNavigator::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case DBNavigator::Delete: p.drawRect(QRectF(3, 7, 10, 2)); break;
    case DBNavigator::Edit: triangulo({3, 11}, {13, 11}, {8, 4}); break;
    case DBNavigator::Post: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ColorFijo(QColor(30, 120, 50), pal), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF pts[] = {{3, 8.5}, {6.5, 12}, {13, 4}};
        p.drawPolyline(pts, 3);
        break;
    }
    case DBNavigator::Cancel:
        p.setPen(QPen(ColorFijo(QColor(170, 40, 40), pal), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case DBNavigator::Refresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(tinta, 1.8, Qt::SolidLine, Qt::FlatCap));
        // The ring runs 280 degrees starting from 100, leaving a gap between 20 and 100 degrees,
        // at the top right, where the arrowhead below sits.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(tinta);
        triangulo({6.5, 0.8}, {6.5, 6.2}, {10.2, 3.5});
        break;
    }
    // A value outside the enum gets an empty, transparent glyph.
    default: break;
    }
    // Painting ends before the pixmap becomes an icon.
    p.end();
    return QIcon(pm);
}

} // namespace

// `b` must be below NumBotones, since it indexes kBotones directly.
QString DBNavigator::nombreBoton(Boton b) { return QString::fromLatin1(kBotones[b].nombre); }

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < NumBotones; ++i) {
        const Boton b = Boton(i);
        auto *btn = new QToolButton(this);
        btn->setObjectName(nombreBoton(b));
        btn->setToolTip(QString::fromLatin1(kBotones[i].ayuda));
        btn->setAccessibleName(btn->toolTip()); // glyph-only: screen readers read the tooltip text
        btn->setIconSize(QSize(16, 16));
        btn->setFixedSize(25, 25);
        // A click never takes the keyboard focus away from the control that has it.
        btn->setFocusPolicy(Qt::NoFocus);
        connect(btn, &QToolButton::clicked, this, [this, b] { pulsar(b); });
        layout->addWidget(btn);
        botones_[i] = btn;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Drawn when first painted (and again after a palette change).
    SeguirPaleta(this, [this] {
        for (int i = 0; i < NumBotones; ++i)
            botones_[i]->setIcon(IconoAlPintar([w = QPointer<DBNavigator>(this), i] {
                return glifo(Boton(i), w ? QApplication::palette(w) : QApplication::palette());
            }));
    });
    // Sets the buttons' states for whatever data set the navigator starts with.
    actualizar();
}

DBNavigator::~DBNavigator() {
    // Unregisters so the data set never calls a destroyed navigator.
    if (ds_)
        ds_->removeListener(this);
}

void DBNavigator::setDataSet(TableData *ds) {
    // Setting the same data set again does nothing, which also keeps it from being registered
    // twice.
    if (ds_ == ds)
        return;
    if (ds_)
        ds_->removeListener(this);
    ds_ = ds;
    if (ds_)
        ds_->addListener(this);
    actualizar();
}

// The moves follow the current row. With 5 rows and row 0 current, First and Prior are off while
// Next and Last are on; at row 4 it is the other way round; with no rows all four are off. Insert,
// Delete and Edit need a writable set. Insert and Edit wait until no edit is open, Delete and Edit
// need a row, and Post and Cancel need an open edit.
void DBNavigator::actualizar() {
    const bool activo = ds_ && ds_->active();
    const bool escribible = activo && !ds_->readOnly();
    const bool editando = activo && ds_->editing();
    const int filas = activo ? ds_->recordCount() : 0;
    const int actual = activo ? ds_->currentRow() : -1;
    const bool arriba = activo && actual > 0;
    const bool abajo = activo && actual >= 0 && actual < filas - 1;
    const bool habilitado[NumBotones] = {
        arriba,                            // First
        arriba,                            // Prior
        abajo,                             // Next
        abajo,                             // Last
        escribible && !editando,           // Insert
        escribible && filas > 0,           // Delete
        escribible && !editando && filas > 0, // Edit
        editando,                          // Post
        editando,                          // Cancel
        activo,                            // Refresh
    };
    for (int i = 0; i < NumBotones; ++i)
        botones_[i]->setEnabled(habilitado[i]);
}

void DBNavigator::pulsar(Boton b) {
    // A click with no data set, or an inactive one, does nothing.
    if (!ds_ || !ds_->active())
        return;
    // Delete asks twice, first with the plain confirmation and then with
    // confirmarBorradoSinDeshacer. Declining either one leaves the row untouched.
    if (b == Delete && (!prompts().okCancelar(QStringLiteral("Delete a record?")) || !confirmarBorradoSinDeshacer(*ds_)))
        return;
    try {
        // Any of these may write, and a locked database makes a write wait.
        CursorEspera espera;
        // The busy cursor ends with the try block, so any error message appears under the normal
        // cursor.
        switch (b) {
        case First: ds_->first(); break;
        case Prior: ds_->prior(); break;
        case Next: ds_->next(); break;
        case Last: ds_->last(); break;
        case Insert: ds_->insert(); break;
        case Delete: ds_->deleteRow(); break;
        case Edit: ds_->edit(); break;
        case Post: ds_->post(); break;
        case Cancel: ds_->cancel(); break;
        case Refresh: ds_->refresh(); break;
        default: break;
        }
    } catch (const std::exception &e) {
        // The row keeps its state and values; the user learns why nothing happened.
        informarErrorFila(this, *ds_, e);
    }
    // Runs whether the action succeeded or failed, so the buttons always match the data set's
    // state afterwards.
    actualizar();
}
