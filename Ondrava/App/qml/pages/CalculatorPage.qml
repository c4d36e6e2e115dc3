import QtQuick
import Ondrava.Utilities

CalculatorView {
    required property QtObject main
    model: main.calculatorModel
}
