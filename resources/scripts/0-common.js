// Shared vocabulary of the built-in tools; later files, user files included, use these names.
function T(en, hy, ru) { return { en: en, hy: hy, ru: ru }; }

var FOLDER = {
    motion: T("Motion", "Շարժում", "Движение"),
    enter: T("In and out", "Մուտք և ելք", "Появление и уход"),
    light: T("Light and colour", "Լույս և գույն", "Свет и цвет"),
    overlay: T("Overlays and weather", "Ծածկույթներ և եղանակ", "Наложения и погода"),
    shapes: T("Shapes and graphics", "Ձևեր և գրաֆիկա", "Фигуры и графика"),
    numbers: T("Numbers and badges", "Թվեր և նշաններ", "Числа и значки")
};

var NAME = {
    speed: T("Speed", "Արագություն", "Скорость"),
    amount: T("Amount", "Չափ", "Сила"),
    size: T("Size", "Չափս", "Размер"),
    length: T("Length", "Տևողություն", "Длительность"),
    height: T("Height", "Բարձրություն", "Высота"),
    distance: T("Distance", "Հեռավորություն", "Расстояние"),
    angle: T("Angle", "Անկյուն", "Угол"),
    colour: T("Colour", "Գույն", "Цвет"),
    opacity: T("Opacity", "Թափանցիկություն", "Непрозрачность"),
    count: T("How many", "Քանակ", "Количество"),
    width: T("Thickness", "Հաստություն", "Толщина"),
    glow: T("Glow", "Փայլ", "Свечение"),
    direction: T("Direction", "Ուղղություն", "Направление"),
    from: T("From", "Սկսած", "От"),
    to: T("To", "Մինչև", "До"),
    softness: T("Softness", "Մեղմություն", "Мягкость"),
    position: T("Position", "Դիրք", "Положение"),
    wind: T("Wind", "Քամի", "Ветер"),
    decimals: T("Decimals", "Տասնորդականներ", "Знаки после запятой"),
    start: T("Starts at", "Սկսվում է", "Начинается с"),
    label: T("Word", "Բառ", "Слово"),
    currency: T("Currency", "Արժույթ", "Валюта"),
    total: T("Of how many", "Ընդհանուրը", "Из скольких"),
    hour: T("Hour", "Ժամ", "Час"),
    minute: T("Minute", "Րոպե", "Минута"),
    turns: T("Turns", "Պտույտներ", "Обороты"),
    depth: T("Depth", "Խորություն", "Глубина"),
    across: T("Across", "Հորիզոնական", "По горизонтали"),
    down: T("Up and down", "Ուղղահայաց", "По вертикали"),
    bounce: T("Bounces", "Ցատկեր", "Отскоки"),
    dark: T("Darkness", "Մթություն", "Темнота"),
    stripes: T("Stripes", "Շերտեր", "Полосы"),
    left: T("Left", "Ձախ", "Левый"),
    right: T("Right", "Աջ", "Правый")
};

var UNIT = {
    s: T(" s", " վ", " с"),
    px: " px",
    pct: " %",
    deg: " °",
    x: " ×"
};

function __nameOf(name) { return NAME.hasOwnProperty(name) ? NAME[name] : name; }

function num(name, min, max, value, unit, decimals) {
    var suffix = "";
    if (unit !== undefined && unit !== null) suffix = UNIT.hasOwnProperty(unit) ? UNIT[unit] : unit;
    return { name: __nameOf(name), min: min, max: max, value: value, suffix: suffix, decimals: decimals || 0 };
}

function words(name, value) { return { name: __nameOf(name), text: value }; }

function pick(name, choices, value) { return { name: __nameOf(name), choices: choices, value: value || 0 }; }

var COLOURS = ["#f5a623", "#ffffff", "#e8202e", "#14c85a", "#2f7bff", "#ffd400", "#18d6e0", "#e040fb", "#000000"];
var COLOUR_NAMES = T("Brass|White|Red|Green|Blue|Yellow|Cyan|Magenta|Black",
                     "Արույր|Սպիտակ|Կարմիր|Կանաչ|Կապույտ|Դեղին|Երկնագույն|Մանուշակագույն|Սև",
                     "Латунь|Белый|Красный|Зелёный|Синий|Жёлтый|Голубой|Пурпурный|Чёрный");

function colourSetting(value) { return pick("colour", COLOUR_NAMES, value || 0); }

function colourOf(i, alpha) {
    var k = clamp(Math.round(i), 0, 8);
    if (!(k >= 0)) k = 0;
    var c = COLOURS[k];
    if (alpha === undefined) return c;
    return rgba(parseInt(c.substr(1, 2), 16), parseInt(c.substr(3, 2), 16), parseInt(c.substr(5, 2), 16), alpha);
}

var PLACES = T("Middle|Top|Bottom|Top left|Top right|Bottom left|Bottom right",
               "Մեջտեղ|Վերև|Ներքև|Վերև ձախ|Վերև աջ|Ներքև ձախ|Ներքև աջ",
               "Центр|Сверху|Снизу|Сверху слева|Сверху справа|Снизу слева|Снизу справа");

function placeSetting(value) { return pick("position", PLACES, value); }

function placeOf(i, t, mx, my) {
    var k = Math.round(i);
    var x = t.w / 2, y = t.h / 2;
    if (k === 1 || k === 3 || k === 4) y = my;
    if (k === 2 || k === 5 || k === 6) y = t.h - my;
    if (k === 3 || k === 5) x = mx;
    if (k === 4 || k === 6) x = t.w - mx;
    return [x, y];
}

var DIRECTIONS = T("Clockwise|Anticlockwise",
                   "Ժամասլաքի ուղղությամբ|Ժամասլաքի հակառակ",
                   "По часовой|Против часовой");

function step(t, perSecond) { return Math.floor(t.s * perSecond); }

function pad(n, width) {
    var s = String(Math.floor(Math.abs(n)));
    while (s.length < width) s = "0" + s;
    return s;
}

function grouped(n, decimals) {
    decimals = Math.max(0, Math.round(decimals || 0));
    var negative = n < 0;
    var fixed = Math.abs(n).toFixed(decimals);
    var dot = fixed.indexOf(".");
    var whole = dot < 0 ? fixed : fixed.substr(0, dot);
    var out = "";
    while (whole.length > 3) {
        out = " " + whole.substr(whole.length - 3) + out;
        whole = whole.substr(0, whole.length - 3);
    }
    out = whole + out;
    if (decimals > 0) out += fixed.substr(dot);
    return (negative && Number(fixed) !== 0 ? "-" : "") + out;
}
