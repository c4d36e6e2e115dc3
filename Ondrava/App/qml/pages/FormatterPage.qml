import QtQuick
import Ondrava.Utilities

FormatterView {
    required property QtObject main
    model: main.formatterModel
}
