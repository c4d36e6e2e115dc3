import QtQuick
import Ondrava.Shell

ExploreScreen {
    required property QtObject main
    model: main.exploreModel
}
