import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// Every kit component in its states; the switch at the top flips light and dark.
Item {
    id: root

    implicitWidth: 900
    implicitHeight: 1400

    AmbientBackground {}

    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight + 40
        contentWidth: width
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: page
            width: parent.width
            spacing: 4

            ToggleRow { objectName: "gallery-dark"; title: qsTr("深色外观"); isOn: Theme.dark; onToggled: on => Theme.dark = on }

            SectionTitle { text: "BUTTONS"; plus: "添加" }
            Flow {
                objectName: "gallery-buttons"
                x: 20; width: parent.width - 40; spacing: 10
                PillButton { text: "保存" }
                PillButton { text: "删除"; danger: true }
                PillButton { text: "取消"; primary: false }
                PillButton { text: "删除"; primary: false; danger: true; icon: "trash" }
                PillButton { text: "停用"; enabled: false }
                IconButton { icon: "plus"; label: "add"; tint: Theme.accent }
                GlassIcon { icon: "square.and.pencil"; label: "edit" }
                OutlineCircle { label: "一" }
                OutlineCircle { label: "二"; selected: true }
                HoverIconButton { systemName: "xmark"; help: "close" }
                BackButton {}
                ToolButton { title: "格式化"; icon: "wand.and.stars" }
                ToolButton { title: "复制"; prominent: true }
            }

            SectionTitle { text: "ROWS"; action: "全部" }
            GlassGroup {
                objectName: "gallery-rows"
                ListRow { title: "护照"; subtitle: "E12345678"; tile: IconSystem.forDocType("passport"); chevron: true; tappable: true }
                Hairline { inset: 20 }
                ListRow { title: "妈妈"; tile: IconSystem.forPerson("妈妈", "", false); trailing: "3 月 8 日"; badge: ({ icon: "star.fill", label: "重要" }) }
                Hairline { inset: 20 }
                ListRow { title: "同步"; icon: "arrow.triangle.2.circlepath"; trailing: "已开启"; trailingColor: Theme.accent }
                Hairline { inset: 20 }
                ToggleRow { title: "记录"; subtitle: "只保存在本机"; isOn: true }
            }

            SectionTitle { text: "CARDS" }
            Column {
                x: 16; width: parent.width - 32; spacing: 10
                Block { Text { text: "普通卡片"; font: Theme.body; color: Theme.ink } }
                Block { filled: true; tappable: true; Text { text: "可点的强调卡片"; font: Theme.body; color: Theme.ink } }
                IconHeader { spec: IconSystem.forDocType("id_card"); title: "身份证"; subtitle: "有效期至 2030 年" }
            }
            EmptyState { text: "还没有记录"; action: "添加" }

            SectionTitle { text: "CHIPS" }
            Column {
                x: 20; width: parent.width - 40; spacing: 12
                ChipRow { options: [{ value: 1, label: "全部" }, { value: 2, label: "证件" }, { value: 3, label: "保险" }]; selected: 2 }
                OptionChips {
                    label: "类型"
                    options: [{ value: "id_card", label: "身份证" }, { value: "passport", label: "护照" }, { value: "visa", label: "签证" }]
                    selection: "passport"
                    icon: v => IconSystem.forDocType(v)
                }
                Segmented { width: 300; options: [{ value: "d", label: "日" }, { value: "w", label: "周" }, { value: "m", label: "月" }]; selected: "w" }
                Row {
                    spacing: 8
                    Tag { text: "家人" }
                    Tag { text: "提醒"; tagColor: Theme.danger }
                    Dot { anchors.verticalCenter: parent.verticalCenter }
                    Avatar { name: "张三" }
                    Avatar { name: "li"; index: 3 }
                    Avatar { name: ""; index: 7 }
                    IconTile { spec: IconSystem.forPerson("老婆", "", false) }
                    LocalImage { name: "missing.jpg"; size: 36 }
                }
            }

            SectionTitle { text: "FIELDS" }
            Column {
                x: 20; width: parent.width - 40; spacing: 12
                Field { label: "名字"; placeholder: "输入名字" }
                Field { label: "备注"; text: "第一行\n第二行"; multiline: true }
                Field { label: "密码"; text: "secret"; secure: true }
                SelectField { label: "种类"; options: [{ value: "a", title: "贷款" }, { value: "b", title: "信用卡" }]; selection: "a" }
                SelectField { label: "空"; options: [] }
                DateField { label: "日期"; placeholder: "选择日期"; value: KitText.day(2025, 3, 8) }
                DateField { label: "到期"; placeholder: "选择日期" }
                TimeField { label: "时间"; placeholder: "选择时间"; minutes: 545 }
                LunarDateField { label: "农历生日"; month: 8; day: 15 }
                LunarDateField { label: "农历生日" }
            }

            SectionTitle { text: "CONTROLS" }
            Flow {
                objectName: "gallery-controls"
                x: 20; width: parent.width - 40; spacing: 12
                Switch { checked: true }
                Switch {}
                CheckBox { text: "大写"; checked: true }
                CheckBox { text: "符号" }
                ComboBox { model: ["缩进 2", "缩进 4"] }
                SpinBox { from: 0; to: 23; value: 9; editable: true }
                Slider { from: 8; to: 64; value: 20; width: 200 }
            }

            SectionTitle { text: "FIGURES" }
            Column {
                x: 20; width: parent.width - 40; spacing: 12
                Metric { value: "1,280"; label: "本月支出" }
                ThinProgress { fraction: 0.5 }
                ShareBar { label: "餐饮"; value: "32%"; fraction: 0.32 }
                LineChart { values: [3, 5, null, 4, 8, 6]; objectName: "gallery-chart" }
            }

            SectionTitle { text: "PHOTOS" }
            Column {
                x: 20; width: parent.width - 40; spacing: 12
                PhotoStrip { photos: []; hint: "照片仅保存在本机" }
                PhotoStrip { photos: ["a.jpg", "b.jpg"]; type: "id_card"; hint: "照片仅保存在本机" }
                Row {
                    spacing: 12
                    PhotoStrip { width: 260; column: true; photos: []; hint: "照片仅保存在本机" }
                    PhotoPager { width: 300; height: 200; names: ["a.jpg", "b.jpg", "c.jpg"]; title: "图片"; startIndex: 1 }
                }
            }

            SectionTitle { text: "EDITORS" }
            ResizableSplit {
                x: 20; width: parent.width - 40; height: 160
                leftPane: Component { CodeEditor { text: "{\n  \"a\": 1\n}"; identifier: "gallery-code" } }
                rightPane: Component { CodeEditor { text: "a: 1"; editable: false } }
            }
        }
    }
}
