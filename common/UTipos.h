// Shared record types of the schema editing: the field list, one field on its way into
// that list (TCampo) and one index of the current table (TIndice).
//
// A field list is the one description of a table's columns from which CREATE TABLE
// statements are built: ordered rows of a caption (the column name) and six cells
// (Type, Default, Null, Primary Key, Autoincrement, Unique; flag cells "Yes"/"No").
// The list views that show it convert to and from this plain type.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

struct FilaCampo {
    FilaCampo() = default;
    FilaCampo(QString c, QStringList cs) : caption(std::move(c)), cells(std::move(cs)) {}

    QString caption;   // column name
    QStringList cells; // Type, Default, Null, Primary Key, Autoincrement, Unique
    // Only on rows loaded from a table (cargarDefault): the column's default exactly as
    // the database reported it (empty for none). The Default cell shows this text; while
    // the cell still holds it, a rebuild writes the default back as it was (a number
    // stays a number, NULL stays NULL, an expression stays an expression), instead of
    // reading the cell as a value the user typed.
    bool conDefaultCargado = false;
    QString defaultCargado;

    QString cell(int i) const { return cells.value(i); }
    void cargarDefault(const QString &dflt) {
        conDefaultCargado = true;
        defaultCargado = dflt;
    }
    // True when the Default cell still holds the default loaded from the database.
    bool defaultIntacto() const { return conDefaultCargado && defaultCargado == cell(1); }
};

using ListaCampos = QVector<FilaCampo>;

// Cell positions of a field-list row.
enum CeldaCampo { CeldaTipo = 0, CeldaDefault = 1, CeldaNull = 2, CeldaPrimaryKey = 3,
                  CeldaAutoincrement = 4, CeldaUnique = 5 };

// Column captions and widths of every field-list view.
struct ColumnaLista {
    const char *caption;
    int width;
};
inline const QVector<ColumnaLista> &columnasListaCampos() {
    static const QVector<ColumnaLista> cols = {
        {"FieldName", 100}, {"Type", 85}, {"Default", 100}, {"Null", 50},
        {"Primary Key", 85}, {"Autoincrement", 100}, {"Unique", 55}};
    return cols;
}

class TCampo {
public:
    QString Nombre;
    QString Tipo;
    QString Default;
    bool Null = true;
    bool Unique = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;

    // The row this field becomes: caption Nombre; cells Tipo, Default, then "Yes"/"No"
    // for Null, PrimaryKey, AutoIncrement, Unique (cell order differs from field order).
    FilaCampo fila() const {
        auto yn = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
        return FilaCampo{Nombre, {Tipo, Default, yn(Null), yn(PrimaryKey), yn(AutoIncrement), yn(Unique)}};
    }
};

class TIndice {
public:
    QString Nombre;
    QString Campos; // column names in index order, joined by "," without blanks
    // How SQLite made the index, as PRAGMA index_list reports it: "c" CREATE INDEX,
    // "u" a UNIQUE constraint, "pk" a PRIMARY KEY constraint.
    QString Origen;
};

// The record of the index with this name in a list of the current table's indexes
// (the main window's ListaIndices), or null.
inline const TIndice *BuscarIndice(const QVector<TIndice> &lista, const QString &nombre) {
    for (const TIndice &i : lista)
        if (i.Nombre == nombre)
            return &i;
    return nullptr;
}
