import QtQuick
import Ondrava.Shell
import Ondrava.Sync

// The me tab; it offers only the routes the window has screens for.
MeScreen {
    required property QtObject main
    model: main.meModel
    noticeCard: syncNoticeCard

    Component {
        id: syncNoticeCard
        SyncNoticeCard {}
    }
}
