// Numbers and badges: counters, clocks and labels drawn over the picture.
function textStyle(size, colour) {
    return { size: size, fill: colour || "#ffffffff", shadow: "#aa000000", outline: "#55000000" };
}
function sizeSetting(v) { return num("size", 10, 400, v || 110, "px"); }
function __sizeSmall(v) { return num("size", 10, 200, v, "px"); }

function counterTool(id, name, about, extra, format) {
    var params = [num("from", -1000000, 1000000, extra.from || 0), num("to", -1000000, 1000000, extra.to),
                  num("length", 0.2, 30, 3, "s", 1), sizeSetting(), placeSetting(0), colourSetting(1)];
    var more = extra.params || [];
    for (var i = 0; i < more.length; ++i) params.push(more[i]);
    tool({
        id: id, folder: FOLDER.numbers, name: name, about: about, params: params,
        frame: function (pic, p, t) {
            var v = lerp(p[0], p[1], ease.outCubic(enter(t, p[2])));
            var at = placeOf(p[4], t, 0.22 * t.w, p[3] * t.u);
            pic.text(format(v, p), at[0], at[1], textStyle(p[3] * t.u, colourOf(p[5])));
        }
    });
}

var CURRENCIES = ["֏", "$", "€", "₽", "£"];

function clockText(seconds, hours) {
    var s = Math.floor(Math.max(0, seconds)), h = Math.floor(s / 3600);
    var out = (hours || h > 0) ? pad(h, 2) + ":" : "";
    return out + pad(Math.floor(s / 60) % 60, 2) + ":" + pad(s % 60, 2);
}

var WORDS = T("NEW|SALE|HOT|BREAKING|EXCLUSIVE|FREE|TOP",
              "ՆՈՐ|ԶԵՂՉ|ԹԵԺ|ՇՏԱՊ|ԲԱՑԱՌԻԿ|ԱՆՎՃԱՐ|ԼԱՎԱԳՈՒՅՆ",
              "НОВОЕ|СКИДКА|ХИТ|СРОЧНО|ЭКСКЛЮЗИВ|БЕСПЛАТНО|ТОП");

function __choiceWord(list, i) {
    var names = __pick(list).split("|");
    return names[clamp(Math.round(i), 0, names.length - 1)] || "";
}

// A label: a rounded box with its text, centred on (x, y).
function __label(pic, text, x, y, size, box, ink, o) {
    var font = { size: size, font: "Bahnschrift", bold: true };
    var w = pic.measure(text, font) + size * 0.9, h = size * 1.5;
    pic.rect(x - w / 2, y - h / 2, w, h, { fill: box, radius: size * 0.3, opacity: o === undefined ? 1 : o });
    pic.text(text, x, y, { size: size, fill: ink, opacity: o === undefined ? 1 : o });
    return w;
}

tool({
    id: "stopwatch", folder: FOLDER.numbers, name: T("Stopwatch", "Վայրկյանաչափ", "Секундомер"),
    about: T("The time since the clip began, with hundredths.", "Հոլովակի սկզբից անցած ժամանակը՝ հարյուրերորդականներով։", "Время с начала клипа, с сотыми долями."),
    params: [sizeSetting(90), placeSetting(0), colourSetting(1)],
    frame: function (pic, p, t) {
        var at = placeOf(p[1], t, 0.2 * t.w, p[0] * t.u);
        pic.text(clockText(t.s) + "." + pad(Math.floor(t.s * 100) % 100, 2), at[0], at[1], textStyle(p[0] * t.u, colourOf(p[2])));
    }
});

tool({
    id: "countdown", folder: FOLDER.numbers, name: T("Countdown timer", "Հետհաշվարկ", "Таймер обратного отсчёта"),
    about: T("Minutes and seconds count down to zero.", "Րոպեներն ու վայրկյանները հաշվում են հետ՝ մինչև զրո։", "Минуты и секунды отсчитываются до нуля."),
    params: [num("from", 1, 3600, 10, "s"), sizeSetting(120), placeSetting(0), colourSetting(1)],
    frame: function (pic, p, t) {
        var at = placeOf(p[2], t, 0.2 * t.w, p[1] * t.u);
        pic.text(clockText(Math.ceil(Math.max(0, p[0] - t.s))), at[0], at[1], textStyle(p[1] * t.u, colourOf(p[3])));
    }
});

tool({
    id: "clock", folder: FOLDER.numbers, name: T("Digital clock", "Թվային ժամացույց", "Цифровые часы"),
    about: T("A clock that starts at the hour you set and goes on with the clip.", "Ժամացույց, որը սկսվում է ձեր տված ժամից և գնում հոլովակի հետ։", "Часы, которые начинают с заданного времени и идут вместе с клипом."),
    params: [num("hour", 0, 23, 9), num("minute", 0, 59, 0), sizeSetting(80), placeSetting(4), colourSetting(1)],
    frame: function (pic, p, t) {
        var total = (Math.round(p[0]) * 3600 + Math.round(p[1]) * 60 + t.s) % 86400;
        var at = placeOf(p[3], t, 0.16 * t.w, p[2] * t.u);
        pic.text(clockText(total, true), at[0], at[1], textStyle(p[2] * t.u, colourOf(p[4])));
    }
});

tool({
    id: "timecode", folder: FOLDER.numbers, name: T("Timecode", "Ժամանակային կոդ", "Таймкод"),
    about: T("Hours, minutes, seconds and frames of the clip, burned into the picture.", "Հոլովակի ժամերը, րոպեները, վայրկյաններն ու կադրերը՝ պատկերի վրա։", "Часы, минуты, секунды и кадры клипа, впечатанные в картинку."),
    params: [__sizeSmall(48), placeSetting(2), num("speed", 1, 120, 25, T(" frames/s", " կադր/վ", " кадр/с"))],
    frame: function (pic, p, t) {
        var fps = Math.max(1, Math.round(p[2])), f = Math.floor(t.s * fps + 1e-6);
        var text = clockText(Math.floor(f / fps), true) + ":" + pad(f % fps, 2);
        var at = placeOf(p[1], t, 0.2 * t.w, p[0] * t.u);
        __label(pic, text, at[0], at[1], p[0] * t.u, "#aa000000", "#ffffffff");
    }
});

tool({
    id: "frameCount", folder: FOLDER.numbers, name: T("Frame counter", "Կադրերի հաշվիչ", "Счётчик кадров"),
    about: T("The number of the frame, from the clip's first.", "Կադրի համարը՝ հոլովակի առաջինից։", "Номер кадра от первого кадра клипа."),
    params: [__sizeSmall(48), placeSetting(4), num("speed", 1, 120, 25, T(" frames/s", " կադր/վ", " кадр/с"))],
    frame: function (pic, p, t) {
        var at = placeOf(p[1], t, 0.12 * t.w, p[0] * t.u);
        __label(pic, String(Math.floor(t.s * Math.max(1, Math.round(p[2])) + 1e-6)), at[0], at[1], p[0] * t.u, "#aa000000", "#ffffffff");
    }
});

tool({
    id: "slideNumber", folder: FOLDER.numbers, name: T("Slide number", "Սլայդի համար", "Номер слайда"),
    about: T("Which one of how many, as \"3 / 10\", in a neat box.", "Քանիերորդն է քանիսից, օրինակ «3 / 10», կոկիկ շրջանակում։", "Который из скольких, например «3 / 10», в аккуратной рамке."),
    params: [num("count", 1, 999, 1), num("total", 1, 999, 10), __sizeSmall(44), placeSetting(6), colourSetting(0)],
    frame: function (pic, p, t) {
        var at = placeOf(p[3], t, 0.1 * t.w, p[2] * t.u * 1.2), o = ease.outCubic(enter(t, 0.4));
        __label(pic, Math.round(p[0]) + " / " + Math.round(p[1]), at[0], at[1], p[2] * t.u, colourOf(p[4], 0.9), "#ff000000", o);
    }
});

tool({
    id: "liveBadge", folder: FOLDER.numbers, name: T("LIVE badge", "«ՈՒՂԻՂ» նշան", "Значок «ПРЯМОЙ ЭФИР»"),
    about: T("A red LIVE badge with a dot that blinks.", "Կարմիր «ՈՒՂԻՂ» նշան՝ թարթող կետով։", "Красный значок прямого эфира с мигающей точкой."),
    params: [__sizeSmall(40), placeSetting(3), pick("label", T("LIVE|ON AIR", "ՈՒՂԻՂ|ԵԹԵՐՈՒՄ", "ПРЯМОЙ ЭФИР|В ЭФИРЕ"), 0)],
    frame: function (pic, p, t) {
        var s = p[0] * t.u, word = __choiceWord(T("LIVE|ON AIR", "ՈՒՂԻՂ|ԵԹԵՐՈՒՄ", "ПРЯМОЙ ЭФИР|В ЭФИРЕ"), p[2]);
        var w = pic.measure(word, { size: s }) + s * 2.2, h = s * 1.5;
        var at = placeOf(p[1], t, w / 2 + 30 * t.u, h / 2 + 30 * t.u);
        pic.rect(at[0] - w / 2, at[1] - h / 2, w, h, { fill: "#ffe8202e", radius: s * 0.25 });
        if (__frac(t.s) < 0.6) pic.circle(at[0] - w / 2 + s * 0.7, at[1], s * 0.22, { fill: "#ffffffff" });
        pic.text(word, at[0] - w / 2 + s * 1.3, at[1], { size: s, align: "left" });
    }
});

tool({
    id: "recBadge", folder: FOLDER.numbers, name: T("REC badge", "REC նշան", "Значок REC"),
    about: T("A blinking red dot with REC and the time recorded.", "Թարթող կարմիր կետ՝ REC գրությամբ և ձայնագրված ժամանակով։", "Мигающая красная точка с надписью REC и временем записи."),
    params: [__sizeSmall(40), placeSetting(4)],
    frame: function (pic, p, t) {
        var s = p[0] * t.u, text = "REC  " + clockText(t.s, true);
        var w = pic.measure(text, { size: s }) + s * 2, at = placeOf(p[1], t, w / 2 + 30 * t.u, s + 30 * t.u);
        if (__frac(t.s) < 0.6) pic.circle(at[0] - w / 2 + s * 0.5, at[1], s * 0.3, { fill: "#ffe8202e", glow: 4 * t.u });
        pic.text(text, at[0] - w / 2 + s * 1.1, at[1], { size: s, align: "left", shadow: "#99000000" });
    }
});

tool({
    id: "wordBadge", folder: FOLDER.numbers, name: T("Word badge", "Բառի նշան", "Значок со словом"),
    about: T("A bold word on a turned label that pops in: NEW, SALE, HOT...", "Թավ բառ թեքված պիտակի վրա, որը ցատկով հայտնվում է՝ ՆՈՐ, ԶԵՂՉ, ԹԵԺ...", "Жирное слово на повёрнутой наклейке, которая выскакивает: НОВОЕ, СКИДКА, ХИТ..."),
    params: [pick("label", WORDS, 0), num("size", 10, 300, 70, "px"), placeSetting(4), colourSetting(2), num("angle", -30, 30, -8, "deg")],
    frame: function (pic, p, t) {
        var s = p[1] * t.u, word = __choiceWord(WORDS, p[0]), k = Math.max(0, ease.outBack(enter(t, 0.5)));
        if (k <= 0) return;
        var w = pic.measure(word, { size: s }) + s, at = placeOf(p[2], t, w / 2 + 40 * t.u, s + 40 * t.u);
        pic.store("under");
        pic.clear();
        __label(pic, word, at[0], at[1], s, colourOf(p[3]), "#ffffffff");
        pic.transform({ rotate: p[4], scale: k, ox: at[0] - t.w / 2, oy: at[1] - t.h / 2 });
        pic.store("badge");
        pic.clear();
        pic.stored("under", {});
        pic.stored("badge", {});
    }
});

tool({
    id: "scoreboard", folder: FOLDER.numbers, name: T("Scoreboard", "Հաշվատախտակ", "Табло счёта"),
    about: T("Two sides and their scores, as in a match.", "Երկու կողմ և նրանց հաշիվը, ինչպես խաղում։", "Две стороны и их счёт, как в матче."),
    params: [num("left", 0, 999, 2), num("right", 0, 999, 1), __sizeSmall(46), placeSetting(3), colourSetting(0)],
    frame: function (pic, p, t) {
        var s = p[2] * t.u, w = s * 6, h = s * 1.6, at = placeOf(p[3], t, w / 2 + 30 * t.u, h / 2 + 30 * t.u);
        var x = at[0] - w / 2, y = at[1] - h / 2;
        pic.rect(x, y, w, h, { fill: "#dd101014", radius: s * 0.2 });
        pic.rect(x, y, w * 0.38, h, { fill: colourOf(p[4]), radius: s * 0.2 });
        pic.rect(x + w * 0.62, y, w * 0.38, h, { fill: "#ffffffff", radius: s * 0.2 });
        pic.text(String(Math.round(p[0])), x + w * 0.19, at[1], { size: s, fill: "#ff000000" });
        pic.text(":", at[0], at[1], { size: s });
        pic.text(String(Math.round(p[1])), x + w * 0.81, at[1], { size: s, fill: "#ff000000" });
    }
});

tool({
    id: "speedometer", folder: FOLDER.numbers, name: T("Speedometer", "Արագաչափ", "Спидометр"),
    about: T("A dial whose needle rises to the number you set.", "Սանդղակ, որի սլաքը բարձրանում է մինչև ձեր տված թիվը։", "Шкала, стрелка которой поднимается до заданного числа."),
    params: [num("to", 0, 400, 120), num("from", 0, 400, 0), num("length", 0.2, 20, 3, "s", 1), num("size", 60, 800, 260, "px"), placeSetting(0), colourSetting(0)],
    frame: function (pic, p, t) {
        var r = p[3] * t.u / 2, at = placeOf(p[4], t, r + 40 * t.u, r + 40 * t.u), x = at[0], y = at[1];
        var top = Math.max(1, Math.max(p[0], p[1]) * 1.25, 10), v = lerp(p[1], p[0], ease.inOut(enter(t, p[2])));
        var start = 135, span = 270, a = (start + span * clamp(v / top, 0, 1)) * PI / 180;
        pic.circle(x, y, r, { fill: "#cc101014", stroke: "#55ffffff", width: 2 * t.u });
        pic.arc(x, y, r * 0.85, start, span, { stroke: "#33ffffff", width: r * 0.08 });
        pic.arc(x, y, r * 0.85, start, span * clamp(v / top, 0, 1), { stroke: colourOf(p[5]), width: r * 0.08, glow: r * 0.04 });
        for (var i = 0; i <= 10; ++i) {
            var b = (start + span * i / 10) * PI / 180;
            pic.line(x + Math.cos(b) * r * 0.68, y + Math.sin(b) * r * 0.68, x + Math.cos(b) * r * 0.76, y + Math.sin(b) * r * 0.76, { stroke: "#aaffffff", width: 2 * t.u });
        }
        pic.line(x, y, x + Math.cos(a) * r * 0.72, y + Math.sin(a) * r * 0.72, { stroke: "#ffe8202e", width: r * 0.04 });
        pic.circle(x, y, r * 0.07, { fill: "#ffffffff" });
        pic.text(String(Math.round(v)), x, y + r * 0.45, { size: r * 0.3 });
    }
});

counterTool("counter", T("Counter", "Հաշվիչ", "Счётчик"),
    T("A number that counts up to the one you set.", "Թիվ, որը հաշվում է մինչև ձեր տվածը։", "Число, которое отсчитывает до заданного."),
    { to: 1000, params: [num("decimals", 0, 3, 0)] },
    function (v, p) { return grouped(v, Math.round(p[6])); });

counterTool("percent", T("Percent counter", "Տոկոսների հաշվիչ", "Счётчик процентов"),
    T("A percentage that climbs to the one you set.", "Տոկոս, որը բարձրանում է մինչև ձեր տվածը։", "Процент, который растёт до заданного."),
    { to: 100 },
    function (v) { return Math.round(v) + "%"; });

counterTool("money", T("Money counter", "Գումարի հաշվիչ", "Счётчик денег"),
    T("A sum of money that counts up, with its currency sign.", "Դրամական գումար, որը հաշվում է վեր՝ արժույթի նշանով։", "Денежная сумма, которая растёт, со знаком валюты."),
    { to: 250000, params: [pick("currency", T("Dram ֏|Dollar $|Euro €|Rouble ₽|Pound £", "Դրամ ֏|Դոլար $|Եվրո €|Ռուբլի ₽|Ֆունտ £", "Драм ֏|Доллар $|Евро €|Рубль ₽|Фунт £"), 0)] },
    function (v, p) {
        var c = CURRENCIES[clamp(Math.round(p[6]), 0, CURRENCIES.length - 1)];
        return (c === "֏" || c === "₽") ? grouped(v, 0) + " " + c : c + grouped(v, 0);
    });

counterTool("yearRoll", T("Year roll", "Տարիների հոսք", "Смена лет"),
    T("Years count from one to another, for a story through time.", "Տարիները հաշվում են մեկից մյուսը՝ ժամանակի միջով պատմության համար։", "Годы сменяют друг друга — для рассказа сквозь время."),
    { from: 1990, to: 2026 },
    function (v) { return String(Math.round(v)); });
