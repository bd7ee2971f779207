// The field dialog (see UFNuevoCampo.h).
#include "dialogs/UFNuevoCampo.h"

#include "dialogs/PanelInferior.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The list shows these names in this order, and the constructor selects row 0, so TEXT is the
// starting type. "NONE" is an ordinary item here, not the SinTipo item.
const char *const kTipos[] = {"TEXT", "CHAR", "VARCHAR", "CLOB", "INTEGER", "NUMERIC", "FLOAT", "BLOB", "NONE"};

// Removes leading and trailing blanks and control characters.
QString recortar(const QString &s) {
    // Same trim as the New Table dialog: code points at or below 32 are dropped from both ends, so
    // " \tid " becomes "id" and a name of only blanks becomes empty.
    int a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32) ++a;
    while (b > a && s.at(b - 1).unicode() <= 32) --b;
    return s.mid(a, b - a);
}

// Creates a W under parent, names it and places it at fixed coordinates; Qt's parent ownership
// deletes it with the dialog.
template <class W> W *crear(QWidget *parent, const char *name, const QRect &geo) {
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geo);
    return w;
}

} // namespace

TFNuevoCampo::TFNuevoCampo(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FNuevoCampo"));
    setWindowTitle(QStringLiteral("Add Field"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(235, 369);

    Label1 = crear<QLabel>(this, "Label1", QRect(8, 6, 219, 16));
    Label1->setText(QStringLiteral("Field Name:"));
    EditNombre = crear<QLineEdit>(this, "EditNombre", QRect(8, 22, 219, 23));

    Label2 = crear<QLabel>(this, "Label2", QRect(8, 50, 113, 16));
    Label2->setText(QStringLiteral("Column Type"));
    LBTipoCampo = crear<QListWidget>(this, "LBTipoCampo", QRect(8, 66, 113, 166));
    for (const char *t : kTipos)
        LBTipoCampo->addItem(QString::fromLatin1(t));
    LBTipoCampo->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets keyboard moves through the type list rerun the type rule, through
    // eventFilter.
    LBTipoCampo->installEventFilter(this);

    LabelLargo = crear<QLabel>(this, "LabelLargo", QRect(129, 66, 98, 16));
    LabelLargo->setText(QStringLiteral("Size"));
    EditLargo = crear<QLineEdit>(this, "EditLargo", QRect(129, 82, 98, 23));
    LabelDecimales = crear<QLabel>(this, "LabelDecimales", QRect(129, 112, 98, 16));
    LabelDecimales->setText(QStringLiteral("Decimals"));
    EditDecimales = crear<QLineEdit>(this, "EditDecimales", QRect(129, 128, 98, 23));

    LabelDefault = crear<QLabel>(this, "LabelDefault", QRect(8, 237, 219, 16));
    LabelDefault->setText(QStringLiteral("Default Value:"));
    EditDefault = crear<QLineEdit>(this, "EditDefault", QRect(8, 253, 219, 23));
    // Each entry and the type list are named by the label above them.
    for (auto [rotulo, control] : {std::pair<QLabel *, QWidget *>{Label1, EditNombre}, {Label2, LBTipoCampo},
                                   {LabelLargo, EditLargo}, {LabelDecimales, EditDecimales},
                                   {LabelDefault, EditDefault}}) {
        // The accessible name is the label text as written, colon included, for example "Field
        // Name:".
        control->setAccessibleName(rotulo->text());
        rotulo->setBuddy(control);
    }

    CBNull = crear<QCheckBox>(this, "CBNull", QRect(8, 282, 105, 20));
    CBNull->setText(QStringLiteral("Null"));
    // Null starts checked; the other flags start unchecked.
    CBNull->setChecked(true);
    CBPrimaryKey = crear<QCheckBox>(this, "CBPrimaryKey", QRect(118, 282, 110, 20));
    CBPrimaryKey->setText(QStringLiteral("Primary Key"));
    CBUnique = crear<QCheckBox>(this, "CBUnique", QRect(8, 304, 105, 20));
    CBUnique->setText(QStringLiteral("Unique"));
    CBAutoIncrement = crear<QCheckBox>(this, "CBAutoIncrement", QRect(118, 304, 110, 20));
    CBAutoIncrement->setText(QStringLiteral("AutoIncrement"));
    // AutoIncrement stays disabled until the type is INTEGER and Primary Key is checked;
    // LBTipoCampoClick and CBPrimaryKeyClick are the only places that enable it.
    CBAutoIncrement->setEnabled(false);

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setGeometry(0, 328, 235, 41);
    BAceptar = crear<QPushButton>(panel, "BAceptar", QRect(64, 8, 80, 25));
    BAceptar->setText(QStringLiteral("Add Field"));
    BCancelar = crear<QPushButton>(panel, "BCancelar", QRect(150, 8, 77, 25));
    BCancelar->setText(QStringLiteral("Cancel"));

    // currentRowChanged covers keyboard and programmatic changes, and itemClicked covers a click
    // on the row that is already current. LBTipoCampoClick recomputes the whole state each time,
    // so running it twice is harmless.
    connect(LBTipoCampo, &QListWidget::currentRowChanged, this, [this] { LBTipoCampoClick(); });
    connect(LBTipoCampo, &QListWidget::itemClicked, this, [this] { LBTipoCampoClick(); });
    // toggled also fires on setChecked from code, and LlenarDesdeFila relies on that to apply
    // these rules.
    connect(CBPrimaryKey, &QCheckBox::toggled, this, [this] { CBPrimaryKeyClick(); });
    connect(CBAutoIncrement, &QCheckBox::toggled, this, [this] { CBAutoIncrementClick(); });
    connect(BAceptar, &QPushButton::clicked, this, [this] { BAceptarClick(); });
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Selecting row 0 may already run the rule through currentRowChanged; the explicit call makes
    // sure the starting state is set, and repeating it changes nothing.
    LBTipoCampo->setCurrentRow(0);
    LBTipoCampoClick();
}

bool TFNuevoCampo::eventFilter(QObject *obj, QEvent *event) {
    // On key release the list already shows the new selection, so the rule sees the type just
    // reached. The event is passed on unchanged.
    if (obj == LBTipoCampo && event->type() == QEvent::KeyRelease)
        LBTipoCampoClick();
    return QDialog::eventFilter(obj, event);
}

// An empty result means no type to the other rules: no size box is shown and AutoIncrement is not
// enabled.
QString TFNuevoCampo::tipoSeleccionado() const {
    const QList<QListWidgetItem *> sel = LBTipoCampo->selectedItems();
    // The loaded type's own item takes no size and allows no AutoIncrement.
    return sel.isEmpty() || sel.first() == ItemTipoCargado ? QString() : sel.first()->text();
}

// Builds the type text from the controls. Example: VARCHAR with size 30 gives "VARCHAR(30)";
// NUMERIC with 10 and 2 gives "NUMERIC(10,2)". Decimals are added only when a size is given. The
// loaded type's own item returns TipoCargado exactly as stored.
QString TFNuevoCampo::tipoArmado() const {
    const QList<QListWidgetItem *> sel = LBTipoCampo->selectedItems();
    if (!sel.isEmpty() && sel.first() == ItemTipoCargado)
        return TipoCargado;
    QString tipo = tipoSeleccionado();
    // isHidden reflects an explicit hide even before the dialog is on screen, so the build is
    // right when LlenarDesdeFila calls it before showing. A hidden box's leftover text is ignored.
    if (!EditLargo->isHidden() && !EditLargo->text().isEmpty()) {
        tipo += QLatin1Char('(') + EditLargo->text();
        if (!EditDecimales->isHidden() && !EditDecimales->text().isEmpty())
            tipo += QLatin1Char(',') + EditDecimales->text();
        tipo += QLatin1Char(')');
    }
    return tipo;
}

void TFNuevoCampo::mostrarDefault(bool visible) {
    LabelDefault->setVisible(visible);
    EditDefault->setVisible(visible);
}

void TFNuevoCampo::LBTipoCampoClick() {
    // Everything is reset first and then revealed for the type, so moving from NUMERIC to TEXT
    // hides both size and decimals.
    CBAutoIncrement->setEnabled(false);
    mostrarDefault(true);
    for (QWidget *w : {static_cast<QWidget *>(LabelLargo), static_cast<QWidget *>(EditLargo),
                       static_cast<QWidget *>(LabelDecimales), static_cast<QWidget *>(EditDecimales)})
        w->setVisible(false);

    const QString tipo = tipoSeleccionado();
    // A size box is shown for these five types; the decimals box appears only for NUMERIC.
    const bool conLargo = tipo == QLatin1String("CHAR") || tipo == QLatin1String("VARCHAR") ||
                          tipo == QLatin1String("FLOAT") || tipo == QLatin1String("NUMERIC") ||
                          tipo == QLatin1String("INTEGER");
    LabelLargo->setVisible(conLargo);
    EditLargo->setVisible(conLargo);
    if (tipo == QLatin1String("NUMERIC")) {
        LabelDecimales->setVisible(true);
        EditDecimales->setVisible(true);
    }
    // Unchecking Primary Key or picking another type disables AutoIncrement but leaves it checked;
    // BAceptarClick counts it only while it is enabled.
    if (tipo == QLatin1String("INTEGER") && CBPrimaryKey->isChecked()) {
        CBAutoIncrement->setEnabled(true);
        if (CBAutoIncrement->isChecked())
            mostrarDefault(false);
    }
}

void TFNuevoCampo::CBPrimaryKeyClick() {
    // Same condition as in LBTipoCampoClick, recomputed whenever Primary Key changes.
    CBAutoIncrement->setEnabled(tipoSeleccionado() == QLatin1String("INTEGER") && CBPrimaryKey->isChecked());
}

// While AutoIncrement is checked, the default is hidden, and a hidden default is stored as empty.
void TFNuevoCampo::CBAutoIncrementClick() { mostrarDefault(!CBAutoIncrement->isChecked()); }

void TFNuevoCampo::BAceptarClick() {
    // Only this check trims; the row keeps the name as typed.
    if (recortar(EditNombre->text()).isEmpty()) {
        prompts().mensaje(QStringLiteral("Empty field name"));
        return;
    }
    // With the loaded type's own item selected, this check passes and tipoArmado returns the
    // stored text.
    if (LBTipoCampo->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("Select a field type"));
        return;
    }

    TCampo campo;
    campo.Nombre = EditNombre->text();
    campo.Tipo = tipoArmado();
    // The loaded type that the controls still describe goes back as it was written
    // (integer stays integer, not INTEGER).
    if (ConTipoCargado && campo.Tipo.compare(TipoCargado, Qt::CaseInsensitive) == 0)
        campo.Tipo = TipoCargado;
    // A hidden default is stored as an empty string, whatever the box still holds.
    campo.Default = EditDefault->isHidden() ? QString() : EditDefault->text();
    campo.Null = CBNull->isChecked();
    campo.PrimaryKey = CBPrimaryKey->isChecked();
    campo.Unique = CBUnique->isChecked();
    // Enabled and checked are both required, so a check left over from an earlier INTEGER primary
    // key is dropped.
    campo.AutoIncrement = CBAutoIncrement->isEnabled() && CBAutoIncrement->isChecked();

    const FilaCampo fila = campo.fila();
    // Origen picks the target list: the New Table dialog's list always gets a new row, and the
    // main window's list gets either a new row or a replacement of row IndiceCampo.
    if (Origen == QLatin1String("FNuevaTabla")) {
        if (ListaNuevaTabla)
            ListaNuevaTabla->agregarFila(fila);
    } else if (Origen == QLatin1String("FPrincipal")) {
        if (Modo == QLatin1String("alta")) {
            if (ListaPrincipal)
                ListaPrincipal->agregarFila(fila);
        } else if (IndiceCampo >= 0 && ListaPrincipal) {
            // The row keeps the default it was loaded with, so a default left as it was
            // is written back as it was.
            FilaCampo editada = fila;
            // The original row is read before it is replaced, so its loaded default can be carried
            // over.
            const FilaCampo original = ListaPrincipal->fila(IndiceCampo);
            if (original.conDefaultCargado)
                editada.cargarDefault(original.defaultCargado);
            ListaPrincipal->reemplazarFila(IndiceCampo, editada);
        }
    }
    Aceptado = true;
    accept();
}

// Example: "numeric(10,2)" becomes "NUMERIC(10,2)"; abre is 7, resto is "10,2)", cierra is 4, so
// largo is "10", decimales is "2" and base is "NUMERIC". "VARCHAR (30)" gives base "VARCHAR " with
// a trailing space, which matches no item.
TFNuevoCampo::TipoSeparado TFNuevoCampo::SepararTipo(const QString &tipo) {
    TipoSeparado out;
    const QString t = tipo.toUpper();
    const int abre = t.indexOf(QLatin1Char('('));
    // Both parentheses are needed; "CHAR(10" keeps the whole upper-cased text as base.
    if (abre >= 0 && t.contains(QLatin1Char(')'))) {
        const QString resto = t.mid(abre + 1, 100);
        const int cierra = resto.indexOf(QLatin1Char(')'));
        out.largo = cierra >= 0 ? resto.left(cierra) : QString();
        const int coma = out.largo.indexOf(QLatin1Char(','));
        if (coma >= 0) {
            out.decimales = out.largo.mid(coma + 1, 100);
            out.largo = out.largo.left(coma);
        }
        out.base = t.left(abre);
    } else {
        out.base = t;
    }
    return out;
}

void TFNuevoCampo::LlenarDesdeFila(const FilaCampo &fila) {
    EditNombre->setText(fila.caption);
    EditDefault->setText(fila.cell(CeldaDefault));

    const TipoSeparado tipo = SepararTipo(fila.cell(CeldaTipo));
    EditLargo->setText(tipo.largo);
    EditDecimales->setText(tipo.decimales);
    bool hallado = false;
    // The base is compared with the upper-cased item text, and the loop stops at the first match.
    // Running the rule then shows the size boxes for that type.
    for (int i = 0; i < LBTipoCampo->count() && !hallado; ++i) {
        if (LBTipoCampo->item(i)->text().toUpper() == tipo.base) {
            LBTipoCampo->setCurrentRow(i);
            LBTipoCampoClick();
            hallado = true;
        }
    }
    // Confirming must not change a type the user did not touch: one the list cannot give
    // back (INT, DATETIME, VARCHAR (30), none) is offered as an item of its own.
    TipoCargado = fila.cell(CeldaTipo);
    ConTipoCargado = true;
    // Even with the base found, a rebuilt type that differs from the stored text gets its own
    // item. Example: "INTEGER(10,2)" rebuilds as "INTEGER(10)" because decimals are hidden for
    // INTEGER, so it differs; "varchar(30)" rebuilds as "VARCHAR(30)", which matches when case is
    // ignored.
    if (!hallado || tipoArmado().compare(TipoCargado, Qt::CaseInsensitive) != 0) {
        // An empty stored type shows the SinTipo caption, but TipoCargado stays empty, so the
        // field goes back with no type.
        ItemTipoCargado = new QListWidgetItem(TipoCargado.isEmpty() ? SinTipo() : TipoCargado, LBTipoCampo);
        ItemTipoCargado->setToolTip(QStringLiteral("The column's declared type, kept as it is"));
        LBTipoCampo->setCurrentItem(ItemTipoCargado);
        LBTipoCampo->scrollToItem(ItemTipoCargado);
        // With its own item selected, tipoSeleccionado is empty, so the size boxes hide and
        // AutoIncrement stays disabled.
        LBTipoCampoClick();
    }

    // Set in this order; each change runs its click rule through the toggled signal.
    auto si = [&fila](int celda) { return fila.cell(celda).toLower() == QLatin1String("yes"); };
    CBNull->setChecked(si(CeldaNull));
    // Primary Key is set before AutoIncrement so its toggled rule can enable AutoIncrement first;
    // checking AutoIncrement then hides the default.
    CBPrimaryKey->setChecked(si(CeldaPrimaryKey));
    CBAutoIncrement->setChecked(si(CeldaAutoincrement));
    CBUnique->setChecked(si(CeldaUnique));
}

// indice must be a valid row of lista. With a null lista nothing is filled, and confirming writes
// no row.
void TFNuevoCampo::PrepararEdicion(ReportList *lista, int indice) {
    Origen = QStringLiteral("FPrincipal");
    Modo = QStringLiteral("modificacion");
    setWindowTitle(QStringLiteral("Edit Field"));
    BAceptar->setText(QStringLiteral("Edit Field"));
    IndiceCampo = indice;
    ListaPrincipal = lista;
    if (lista)
        LlenarDesdeFila(lista->fila(indice));
}
