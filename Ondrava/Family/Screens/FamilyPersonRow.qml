import QtQuick
import Ondrava.Kit
import Ondrava.Family

// One row of the family roster: a family person, the user, or a member without a record yet.
ListRow {
    id: root

    // {key, title, subtitle, tile, badge, isSelf}
    required property var row

    title: row.title
    subtitle: row.subtitle !== "" ? row.subtitle : undefined
    tile: row.tile
    chevron: true
    tappable: true
    badge: row.badge ? ({ icon: "house", label: qsTr("在家庭里") }) : undefined
    trailingContent: row.isSelf ? meTag : null
    Component {
        id: meTag
        MeTag {}
    }
}
