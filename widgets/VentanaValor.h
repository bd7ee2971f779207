// The value window: any cell's value as text, hex, picture or JSON, saved to a file, and
// where the cell is editable replaced by a file, set to NULL or edited and applied.
//
// The window opens in the view that suits the value (vistaInicial, common/ClaseValor.h);
// the other views are a click (or Ctrl+1 … Ctrl+4) away and are built only when first
// shown. Given only the start of a value and a way to read the rest, it shows the start
// at once (the Text and Hex views page from the bytes as they are held, so a value of
// megabytes is on screen at once) and reads the rest between repaints into one buffer of
// the value's size; saving, loading and the picture and JSON views wait until the value
// is whole.
//
// The window never writes to the database itself: a change is handed to the cell
// (Valor::cambiar), which takes it like any edit of the grid, so the grid's post writes
// it (that column only, bound).
#pragma once

#include "common/ClaseValor.h"

#include <QByteArray>
#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class VisorHex;
class VisorImagen;
class VisorJson;
class VisorTexto;

class VentanaValor : public QDialog {
    Q_OBJECT
public:
    // Reads a value from its start: appends up to `maximo` further bytes to `destino` and
    // returns true while bytes remain; throws AppError when the value cannot be read.
    using LeerResto = std::function<bool(QByteArray &destino, qint64 maximo)>;

    // What a cell holds: its storage class and bytes (a number as its text).
    struct Contenido {
        CellType tipo = CellType::Null;
        QByteArray bytes;
    };
    // Hands a new value to the cell: an invalid QVariant for NULL, a QByteArray for a
    // BLOB, a QString for text. On success `actual` gets what the cell now holds (the
    // cell may have converted the text for its column); false when the cell refused it,
    // the reason already shown.
    using Cambiar = std::function<bool(const QVariant &nuevo, Contenido &actual)>;

    struct Valor {
        QString titulo;       // the column's name
        Contenido contenido;  // `bytes` stay valid while the window is open
        qint64 total = -1;    // the whole size when `bytes` is only the start
        LeerResto resto;      // reads the rest of a value given by its start
        Cambiar cambiar;      // set only where the cell can be changed
        bool columnaBinaria = false; // a file loads as a BLOB, and the text is not typed into
    };

    explicit VentanaValor(Valor valor, QWidget *parent = nullptr);
    ~VentanaValor() override;

    // True while the value is still being read.
    bool leyendo() const { return bool(resto_); }
    VistaValor vista() const;
    void mostrarVista(VistaValor v);
    // What the window shows now.
    const Contenido &contenido() const { return actual_; }

    VisorTexto *visor() const { return visor_; }
    QPlainTextEdit *editorTexto() const { return editorTexto_; }
    VisorHex *visorHex() const { return hex_; }
    VisorImagen *visorImagen() const { return imagen_; }
    VisorJson *visorJson() const { return json_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void leerTrozo();
    void completado();
    void elegirVista();
    void prepararPagina(int i);
    void rotular();
    void guardar();
    void cargar();
    void ponerNulo();
    void aplicar();
    // Hands `nuevo` to the cell and shows what it then holds.
    bool cambiar(const QVariant &nuevo);
    void mostrarContenido();
    bool textoEditable() const;

    Valor valor_;
    Contenido actual_;
    bool completo_ = true;
    bool incompleto_ = false;  // the read failed: what is shown is not the whole value
    bool vistaElegida_ = false; // the user chose a view: it is never changed for them
    bool eligiendo_ = false;
    LeerResto resto_;
    bool pintada_ = false; // the first screen has been painted
    QByteArray leido_;  // what has been read of a value given by its start
    QByteArray cargado_; // a value loaded from a file or applied, until the cell holds it
    // Which pages show the current value (the others are filled when shown).
    bool paginaAlDia_[4] = {false, false, false, false};

    QTabWidget *pestanas_;
    QStackedWidget *pilaTexto_;
    VisorTexto *visor_;
    QPlainTextEdit *editorTexto_;
    VisorHex *hex_;
    VisorImagen *imagen_;
    VisorJson *json_;
    QLabel *tamano_;
    QPushButton *aplicar_;
    QPushButton *nulo_;
    QPushButton *cargar_;
    QPushButton *guardar_;
};
