// Modern style: titles, panels and reveals in the manner of current video.
var MODERN = T("Modern style", "Ժամանակակից ոճ", "Современный стиль");

function expoOut(x) { x = clamp(x, 0, 1); return x >= 1 ? 1 : 1 - Math.pow(2, -10 * x); }
function expoIn(x) { x = clamp(x, 0, 1); return x <= 0 ? 0 : Math.pow(2, 10 * x - 10); }
var FONT = "Segoe UI";
function life(t, start, inSec, outSec) {
    return expoOut((t.s - start) / inSec) * (1 - expoIn((t.s - (t.len - outSec - 0.15)) / outSec));
}
function withOpts(o, extra) {
    var out = {}, k;
    for (k in o) out[k] = o[k];
    if (extra) for (k in extra) out[k] = extra[k];
    return out;
}
function textOpts(size, colour, extra) {
    return withOpts({ size: size, font: FONT, bold: true, fill: colour, align: "left" }, extra);
}
var TEXT = T("Text", "Տեքստ", "Текст");
var ACCENTS = ["#fff5a623", "#ffff3d6e", "#ff2fd4ff", "#ff6c5cff", "#ff2ee88a", "#ffffd400"];
var ACCENT_NAMES = T("Brass|Coral|Sky|Violet|Mint|Sun", "Արույր|Կորալ|Երկինք|Մանուշակ|Անանուխ|Արև", "Латунь|Коралл|Небо|Фиалка|Мята|Солнце");
function accentSetting(v) { return pick("colour", ACCENT_NAMES, v || 0); }
function accentOf(i, a) {
    var k = clamp(Math.round(i), 0, ACCENTS.length - 1);
    if (!(k >= 0)) k = 0;
    var c = ACCENTS[k];
    if (a === undefined) return c;
    return rgba(parseInt(c.substr(3, 2), 16), parseInt(c.substr(5, 2), 16), parseInt(c.substr(7, 2), 16), a);
}
var PALETTES = T("Aurora|Sunset|Ocean|Candy", "Աուրորա|Մայրամուտ|Օվկիանոս|Քաղցրավենիք", "Аврора|Закат|Океан|Карамель");
var AURORA = [["#ff1de9b6", "#ff1dc4e9", "#ff7b2ff7", "#ff2b8cff"], ["#ffff7a59", "#ffffb347", "#ffff3d77", "#ff8e44ad"],
              ["#ff00c6ff", "#ff0072ff", "#ff00e0b0", "#ff3a1c71"], ["#ffff9ad5", "#ffb388ff", "#ff82e9ff", "#ffffd6a5"]];
function __palette(i) { return AURORA[clamp(Math.round(i), 0, 3)] || AURORA[0]; }
function __withAlpha(c, a) { return rgba(parseInt(c.substr(3, 2), 16), parseInt(c.substr(5, 2), 16), parseInt(c.substr(7, 2), 16), a); }
function __paletteSetting(v) { return pick("colour", PALETTES, v || 0); }

function masked(pic, name, box, draw) {
    pic.store("under");
    pic.clear();
    draw();
    if (box) pic.clipRect(box[0], box[1], box[2], box[3], { radius: box[4] || 0 });
    pic.store(name);
    pic.clear();
    pic.stored("under", {});
    pic.stored(name, {});
}

function glassPanel(pic, t, x, y, w, h, r, blur, tint) {
    if (w <= 1 || h <= 1) return;
    var u = t.u;
    pic.store("gpBehind");
    pic.effect("gaussianBlur", [blur, 0]);
    pic.effect("brightnessContrast", [14, -12]);
    pic.clipRect(x, y, w, h, { radius: r });
    pic.store("gpGlass");
    pic.clear();
    pic.stored("gpBehind", {});
    pic.rect(x + 4 * u, y + 12 * u, w, h, { fill: "#50000000", radius: r, glow: 28 * u, glowOnly: true });
    pic.stored("gpGlass", {});
    pic.rect(x, y, w, h, { fill: tint || "#16ffffff", stroke: "#50ffffff", width: 1.5 * u, radius: r });
}

function roundBox(x, y, w, h, r) {
    r = clamp(r, 0, Math.min(w / 2, h / 2));
    var corners = [[x + w - r, y + r, -90], [x + w - r, y + h - r, 0], [x + r, y + h - r, 90], [x + r, y + r, 180]], pts = [];
    for (var i = 0; i < 4; ++i)
        for (var k = 0; k < 7; ++k) {
            var a = (corners[i][2] + 15 * k) * PI / 180;
            pts.push(corners[i][0] + Math.cos(a) * r, corners[i][1] + Math.sin(a) * r);
        }
    return pts;
}

function __words(s) { return String(s).split(" ").filter(function (w) { return w.length > 0; }); }

tool({
    id: "kineticTitle", folder: MODERN, name: T("Kinetic title", "Շարժվող վերնագիր", "Кинетический заголовок"),
    about: T("Big clean words rise one after another from behind an invisible line, hold, and leave the same way.", "Մեծ, մաքուր բառերը մեկը մյուսի հետևից բարձրանում են անտեսանելի գծի հետևից, մնում և նույն կերպ հեռանում։", "Крупные чистые слова одно за другим поднимаются из-за невидимой линии, держатся и уходят так же."),
    params: [words(TEXT, T("MAKE IT MOVE", "ՇԱՐԺԻՐ ԱՅՆ", "ПРИВЕДИ В ДВИЖЕНИЕ")), num("size", 20, 300, 130, "px"), colourSetting(1),
             pick("direction", T("Rise|Blur in|Scale", "Բարձրանալ|Մշուշից|Մեծանալ", "Подъём|Из размытия|Масштаб"), 0), num("speed", 0.05, 0.6, 0.12, "s", 2)],
    frame: function (pic, p, t) {
        var list = __words(p[0]), size = p[1] * t.u, o = textOpts(size, colourOf(p[2])), gap = size * 0.3, widths = [], total = 0;
        for (var i = 0; i < list.length; ++i) { widths.push(pic.measure(list[i], o)); total += widths[i] + (i ? gap : 0); }
        var x = (t.w - total) / 2, y = t.h / 2, mode = Math.round(p[3]);
        for (var j = 0; j < list.length; ++j) {
            var k = life(t, j * p[4], 0.6, 0.45);
            if (k > 0.001) {
                if (mode === 0 && k >= 0.999) {
                    pic.text(list[j], x, y, o); // settled: nothing to hide behind the line
                } else if (mode === 0) {
                    var word = list[j], wx = x;
                    masked(pic, "word", [wx - gap, y - size, widths[j] + 2 * gap, size * 1.6], function () { pic.text(word, wx, y + (1 - k) * size * 1.3, o); });
                } else if (mode === 1) {
                    pic.text(list[j], x - (1 - k) * 30 * t.u, y, withOpts(o, { opacity: k, spacing: (1 - k) * 12 * t.u }));
                } else {
                    pic.text(list[j], x + widths[j] / 2, y, withOpts(o, { align: "center", size: size * (0.4 + 0.6 * k), opacity: k }));
                }
            }
            x += widths[j] + gap;
        }
    }
});

tool({
    id: "glassLowerThird", folder: MODERN, name: T("Glass name plate", "Ապակե անվանափակ", "Стеклянная плашка с именем"),
    about: T("A frosted glass panel slides open at the bottom with a name and a role; the video behind it shows through, softly blurred.", "Ներքևում բացվում է փայլատ ապակե վահանակ՝ անունով և պաշտոնով, հետևի տեսանյութը մեղմ մշուշված երևում է դրա միջով։", "Внизу выезжает матовая стеклянная панель с именем и должностью; видео за ней мягко размыто."),
    params: [words(T("Name", "Անուն", "Имя"), T("Anna Harutyunyan", "Աննա Հարությունյան", "Анна Арутюнян")), words(T("Role", "Պաշտոն", "Должность"), T("Director, JORV", "Ռեժիսոր, JORV", "Режиссёр, JORV")),
             colourSetting(0), num("softness", 0, 80, 34, "px"), pick("position", T("Left|Right", "Ձախ|Աջ", "Слева|Справа"), 0)],
    frame: function (pic, p, t) {
        var u = t.u, k = life(t, 0.1, 0.8, 0.5);
        if (k <= 0.001) return;
        var nameO = textOpts(54 * u, "#ffffffff"), roleO = textOpts(32 * u, "#ddffffff", { bold: false });
        var w = Math.max(pic.measure(p[0], nameO), pic.measure(p[1], roleO)) + 120 * u, h = 150 * u;
        var right = p[4] > 0.5, x = right ? t.w - 80 * u - w : 80 * u, y = t.h - 100 * u - h, shown = w * k;
        glassPanel(pic, t, right ? x + w - shown : x, y, shown, h, 22 * u, p[3] * u, "#1cffffff");
        masked(pic, "plate", [right ? x + w - shown : x, y, shown, h, 22 * u], function () {
            pic.rect(x + 36 * u, y + 30 * u, 8 * u, h - 60 * u, { fill: colourOf(p[2]), radius: 4 * u });
            pic.text(p[0], x + 64 * u + (1 - k) * 40 * u, y + 58 * u, nameO);
            pic.text(p[1], x + 64 * u + (1 - k) * 60 * u, y + 106 * u, roleO);
        });
    }
});

function __blobs(pic, t, colours, n, size, speed, alpha) {
    for (var i = 0; i < n; ++i) {
        var x = (0.5 + 0.45 * noise(t.s * speed * 0.5 + i * 3.1, t.seed + i)) * t.w, y = (0.5 + 0.45 * noise(t.s * speed * 0.4 + i * 5.3, t.seed + 20 + i)) * t.h;
        var c = colours[i % colours.length], r = size * (0.7 + 0.6 * rnd(t.seed + 2, i));
        pic.radial(x, y, r, [0, __withAlpha(c, alpha), 0.55, __withAlpha(c, alpha * 0.6), 1, __withAlpha(c, 0)], {});
    }
}

tool({
    id: "auroraGrain", folder: MODERN, name: T("Aurora gradient", "Աուրորա գրադիենտ", "Градиент «Аврора»"),
    about: T("Slow soft colour clouds drift over the picture with fine film grain, as in today's brand videos.", "Դանդաղ, մեղմ գունավոր ամպերը սահում են պատկերի վրայով՝ բարակ հատիկավորությամբ, ինչպես այսօրվա բրենդային տեսանյութերում։", "Медленные мягкие цветные облака плывут по картинке с тонким зерном, как в современных брендовых роликах."),
    params: [__paletteSetting(0), num("speed", 0, 3, 0.4, " /s", 2), num("amount", 0, 100, 18, "pct"),
             pick("direction", T("Over the picture|Instead of the picture|Colour the picture", "Պատկերի վրա|Պատկերի փոխարեն|Գունավորել պատկերը", "Поверх картинки|Вместо картинки|Окрасить картинку"), 0), num("opacity", 0, 100, 70, "pct")],
    frame: function (pic, p, t) {
        var mode = Math.round(p[3]), colours = __palette(p[0]);
        pic.store("under");
        pic.fill(colours[3], {});
        __blobs(pic, t, colours, 5, 0.6 * Math.max(t.w, t.h), p[1], 0.9);
        pic.effect("addNoise", [p[2], 0, t.seed + step(t, 24)]);
        pic.store("aurora");
        if (mode === 1) return;
        pic.clear();
        pic.stored("under", {});
        pic.stored("aurora", { opacity: p[4] / 100, mode: mode === 2 ? "soft" : "screen" });
    }
});

tool({
    id: "liquidBlobs", folder: MODERN, name: T("Liquid blobs", "Հեղուկ բծեր", "Жидкие капли"),
    about: T("Soft glossy blobs drift, touch and melt into each other in smooth colour.", "Փափուկ, փայլուն բծերը սահում են, հպվում և միաձուլվում սահուն գույնով։", "Мягкие глянцевые капли плывут, касаются и сливаются друг с другом плавным цветом."),
    params: [num("count", 2, 16, 7), num("size", 30, 400, 150, "px"), num("speed", 0, 3, 0.5, " /s", 2), __paletteSetting(1), num("opacity", 0, 100, 90, "pct")],
    frame: function (pic, p, t) {
        var colours = __palette(p[3]), n = Math.round(p[0]);
        pic.store("under");
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var x = (0.5 + 0.45 * noise(t.s * p[2] * 0.5 + i * 2.7, t.seed + i)) * t.w, y = (0.5 + 0.45 * noise(t.s * p[2] * 0.45 + i * 4.1, t.seed + 30 + i)) * t.h;
            var r = p[1] * t.u * (0.6 + 0.6 * rnd(t.seed + 5, i)) / 2;
            pic.circle(x, y, r, { fill: colours[i % 4] });
            pic.circle(x - r * 0.3, y - r * 0.35, r * 0.25, { fill: "#55ffffff" });
        }
        pic.effect("gaussianBlur", [16 * t.u, 0]);
        pic.store("blobs");
        pic.clear();
        pic.stored("under", {});
        pic.stored("blobs", { opacity: p[4] / 100 });
    }
});

tool({
    id: "smoothReveal", folder: MODERN, name: T("Smooth reveal", "Սահուն բացում", "Плавное раскрытие"),
    about: T("The picture opens from a rounded card in the middle, sharpening and settling from a slight zoom: the calm, expensive look of today's launches.", "Պատկերը բացվում է մեջտեղի կլորացված քարտից՝ հստականալով և թեթև խոշորացումից հանդարտվելով. այսօրվա շնորհանդեսների հանգիստ, թանկ տեսքը։", "Картинка раскрывается из скруглённой карточки в центре, становясь резкой и успокаиваясь после лёгкого наезда: спокойный дорогой вид современных презентаций."),
    params: [expLength(1.4), num("size", 10, 90, 38, "pct"), num("softness", 0, 60, 24, "px"), pick("direction", WHEN, 2)],
    frame: function (pic, p, t) {
        var k = Math.abs(__whenK(t, p[0], p[3]));
        if (k === 0) return;
        var e = 1 - k, f = expoOut(e) * (1 - 1e-9), s = lerp(p[1] / 100, 1, f);
        var w = t.w * s, h = t.h * s, r = lerp(40 * t.u, 0, f);
        pic.transform({ scale: 1 + 0.08 * (1 - f) });
        if (p[2] > 0 && f < 1) pic.effect("gaussianBlur", [p[2] * t.u * (1 - f), 0]);
        pic.clipRect((t.w - w) / 2, (t.h - h) / 2, w, h, { radius: r });
        if (f < 1) pic.opacity(Math.min(1, e * 3));
    }
});

tool({
    id: "typewriterTitle", folder: MODERN, name: T("Typewriter", "Գրամեքենա", "Печатная машинка"),
    about: T("The text types itself letter by letter behind a blinking caret, on a frosted panel if you like.", "Տեքստը տառ առ տառ տպվում է թարթող կուրսորի հետևից, ցանկության դեպքում՝ փայլատ վահանակի վրա։", "Текст печатается буква за буквой за мигающим курсором, при желании на матовой панели."),
    params: [words(TEXT, T("Hello, world.", "Բարև, աշխարհ։", "Привет, мир.")), num("size", 20, 200, 72, "px"), num("speed", 2, 40, 14, " /s"),
             pick("direction", T("No panel|Glass panel", "Առանց վահանակի|Ապակե վահանակ", "Без панели|Стеклянная панель"), 1), accentSetting(0)],
    frame: function (pic, p, t) {
        var size = p[1] * t.u, o = textOpts(size, "#ffffffff"), full = String(p[0]);
        var n = clamp(Math.floor(t.s * p[2]), 0, full.length), shown = full.substr(0, n);
        var w = pic.measure(full, o), x = (t.w - w) / 2, y = t.h / 2;
        if (p[3] > 0.5) glassPanel(pic, t, x - size * 0.6, y - size * 0.9, w + size * 1.4, size * 1.8, size * 0.3, 30 * t.u);
        if (shown) pic.text(shown, x, y, o);
        var cx = x + (shown ? pic.measure(shown, o) : 0) + size * 0.08;
        if (__frac(t.s * 1.6) < 0.55 || n < full.length) pic.rect(cx, y - size * 0.55, Math.max(2, size * 0.07), size * 1.1, { fill: accentOf(p[4]) });
    }
});

tool({
    id: "splitHeadline", folder: MODERN, name: T("Split headline", "Բաժանված վերնագիր", "Разделённый заголовок"),
    about: T("Two lines meet from opposite sides with a thin line drawn between them.", "Երկու տող հանդիպում են հակառակ կողմերից, և նրանց միջև գծվում է բարակ գիծ։", "Две строки съезжаются с противоположных сторон, между ними прочерчивается тонкая линия."),
    params: [words(T("Top line", "Վերին տող", "Верхняя строка"), T("NEW SEASON", "ՆՈՐ ՍԵԶՈՆ", "НОВЫЙ СЕЗОН")), words(T("Bottom line", "Ստորին տող", "Нижняя строка"), T("coming this spring", "այս գարնանը", "этой весной")),
             num("size", 20, 260, 120, "px"), accentSetting(0)],
    frame: function (pic, p, t) {
        var size = p[2] * t.u, k = life(t, 0, 0.9, 0.5), cx = t.w / 2, cy = t.h / 2;
        if (k <= 0.001) return;
        var top = textOpts(size, "#ffffffff", { align: "center" }), bottom = textOpts(size * 0.45, accentOf(p[3]), { align: "center", bold: false });
        var line = Math.max(pic.measure(p[0], top), pic.measure(p[1], bottom)) * k;
        pic.line(cx - line / 2, cy, cx + line / 2, cy, { stroke: accentOf(p[3]), width: 3 * t.u });
        pic.text(p[0], cx - (1 - k) * t.w * 0.6, cy - size * 0.62, withOpts(top, { opacity: k }));
        pic.text(p[1], cx + (1 - k) * t.w * 0.6, cy + size * 0.5, withOpts(bottom, { opacity: k }));
    }
});

tool({
    id: "markerHighlight", folder: MODERN, name: T("Marker highlight", "Մարկերով ընդգծում", "Выделение маркером"),
    about: T("A bold line of text with a marker swiped behind it, slightly rough at the edges like a real pen.", "Թավ տող՝ հետևում մարկերի հետքով, եզրերին թեթևակի կոպիտ, ինչպես իսկական գրիչը։", "Жирная строка текста с проведённым за ней маркером, слегка неровным по краям, как настоящий."),
    params: [words(TEXT, T("This changes everything", "Սա փոխում է ամեն ինչ", "Это меняет всё")), num("size", 20, 220, 96, "px"), colourSetting(5), colourSetting(8), placeSetting(0)],
    frame: function (pic, p, t) {
        var size = p[1] * t.u, o = textOpts(size, colourOf(p[3]), { align: "center" }), w = pic.measure(p[0], o);
        var at = placeOf(p[4], t, w / 2 + 60 * t.u, size + 60 * t.u), e = expoOut(enter(t, 0.7) * 1.2 - 0.1);
        var x0 = at[0] - w / 2 - size * 0.25, x1 = x0 + (w + size * 0.5) * e, y0 = at[1] - size * 0.42, y1 = at[1] + size * 0.5, pts = [];
        if (e > 0) {
            for (var i = 0; i <= 10; ++i) pts.push(lerp(x0, x1, i / 10), y0 + (rnd(t.seed, i) - 0.5) * size * 0.12);
            for (var j = 10; j >= 0; --j) pts.push(lerp(x0, x1, j / 10), y1 + (rnd(t.seed + 1, j) - 0.5) * size * 0.12);
            pic.poly(pts, { fill: colourOf(p[2], 0.9) });
        }
        pic.text(p[0], at[0], at[1], o);
    }
});

tool({
    id: "followPill", folder: MODERN, name: T("Follow badge", "Հետևելու նշան", "Значок «Подписаться»"),
    about: T("A white pill opens from a round avatar with your handle, a button pops, gets tapped and turns into a tick.", "Սպիտակ պարկուճը բացվում է կլոր ավատարից ձեր անունով, կոճակը հայտնվում է, սեղմվում և դառնում նշիչ։", "Из круглой аватарки раскрывается белая плашка с вашим именем, выскакивает кнопка, её нажимают, и она становится галочкой."),
    params: [words(T("Handle", "Անուն", "Имя"), "@jorv.video"), words(T("Button", "Կոճակ", "Кнопка"), T("Follow", "Հետևել", "Подписаться")), accentSetting(1), placeSetting(5), num("size", 40, 200, 100, "pct")],
    frame: function (pic, p, t) {
        var s = p[4] / 100 * t.u, h = 90 * s, k = life(t, 0.1, 0.6, 0.4);
        if (k <= 0.001) return;
        var nameO = textOpts(34 * s, "#ff111111"), btnO = textOpts(28 * s, "#ffffffff", { align: "center" });
        var bw = pic.measure(p[1], btnO) + 44 * s, w = h + pic.measure(p[0], nameO) + bw + 60 * s;
        var at = placeOf(p[3], t, w / 2 + 50 * t.u, h / 2 + 50 * t.u), x = at[0] - w / 2, y = at[1] - h / 2, open = expoOut((t.s - 0.4) / 0.6);
        var shown = h + (w - h) * open * k;
        pic.rect(x, y, shown, h, { fill: "#ffffffff", radius: h / 2, opacity: k });
        pic.circle(x + h / 2, y + h / 2, h / 2 - 8 * s, { fill: accentOf(p[2]), opacity: k });
        pic.text(String(p[0]).substr(1, 1).toUpperCase(), x + h / 2, y + h / 2, textOpts(34 * s, "#ffffffff", { align: "center" }));
        if (open < 0.99) return;
        pic.text(p[0], x + h + 10 * s, y + h / 2, nameO);
        var pop = Math.max(0, ease.outBack(clamp((t.s - 1.0) / 0.4, 0, 1))), tap = t.s > 1.8 && t.s < 2.0 ? 0.9 : 1, done = t.s >= 2.0;
        var bx = x + w - bw / 2 - 18 * s, by = y + h / 2, bh = (h - 28 * s) * pop * tap;
        if (bh <= 0) return;
        pic.rect(bx - bw * pop * tap / 2, by - bh / 2, bw * pop * tap, bh, { fill: done ? "#ff2ee88a" : accentOf(p[2]), radius: bh / 2 });
        if (done) pic.poly([bx - 12 * s, by, bx - 3 * s, by + 9 * s, bx + 14 * s, by - 10 * s], { stroke: "#ffffffff", width: 5 * s, close: false });
        else pic.text(p[1], bx, by, btnO);
    }
});

tool({
    id: "wordCaptions", folder: MODERN, name: T("Word-by-word captions", "Բառ առ բառ ենթագրեր", "Субтитры по словам"),
    about: T("Big captions in short groups; the word being said lights up and bumps, like the captions of short videos.", "Մեծ ենթագրեր կարճ խմբերով. արտասանվող բառը լուսավորվում և ցատկում է, ինչպես կարճ տեսանյութերի ենթագրերը։", "Крупные субтитры короткими группами; произносимое слово загорается и подпрыгивает, как в коротких видео."),
    params: [words(TEXT, T("Every word lands right on the beat of your voice", "Ամեն բառ ընկնում է ճիշտ ձեր ձայնի զարկին", "Каждое слово ложится точно в такт вашему голосу")),
             num("speed", 0.5, 8, 2.6, " /s", 1), num("count", 1, 6, 3), num("size", 20, 200, 84, "px"), accentSetting(5),
             pick("position", T("Bottom|Middle|Top", "Ներքև|Մեջտեղ|Վերև", "Снизу|По центру|Сверху"), 0)],
    frame: function (pic, p, t) {
        var list = __words(p[0]);
        if (!list.length) return;
        var size = p[3] * t.u, per = Math.max(1, Math.round(p[2])), idx = Math.min(list.length - 1, Math.floor(t.s * p[1]));
        var g = Math.floor(idx / per), group = list.slice(g * per, g * per + per), o = textOpts(size, "#ffffffff", { outline: "#ff000000", outlineWidth: size / 10, shadow: "#88000000" });
        var pos = Math.round(p[5]), y = pos === 0 ? t.h - size * 1.6 : (pos === 1 ? t.h / 2 : size * 1.6), gap = size * 0.3, widths = [], total = 0;
        for (var i = 0; i < group.length; ++i) { widths.push(pic.measure(group[i], o)); total += widths[i] + (i ? gap : 0); }
        var x = (t.w - total) / 2;
        for (var j = 0; j < group.length; ++j) {
            var now = g * per + j === idx, bump = now ? 1 + 0.12 * Math.max(0, 1 - __frac(t.s * p[1]) * 3) : 1;
            pic.text(group[j], x + widths[j] / 2, y, withOpts(o, { align: "center", size: size * bump, fill: now ? accentOf(p[4]) : "#ffffffff" }));
            x += widths[j] + gap;
        }
    }
});

tool({
    id: "chapterCard", folder: MODERN, name: T("Chapter card", "Գլխի քարտ", "Карточка главы"),
    about: T("A huge outlined chapter number slides in, a line is drawn and the chapter name rises beside it.", "Գլխի հսկայական եզրագծված համարը սահում է ներս, գծվում է գիծ, և կողքին բարձրանում է գլխի անունը։", "Огромный контурный номер главы въезжает, прочерчивается линия, и рядом поднимается название главы."),
    params: [num("count", 1, 99, 1), words(T("Title", "Վերնագիր", "Название"), T("The beginning", "Սկիզբը", "Начало")), num("size", 30, 300, 140, "px"), accentSetting(0)],
    frame: function (pic, p, t) {
        var size = p[2] * t.u, k = life(t, 0, 0.8, 0.5), num2 = pad(Math.round(p[0]), 2);
        if (k <= 0.001) return;
        var x = t.w * 0.18, y = t.h / 2;
        pic.text(num2, x - (1 - k) * 200 * t.u, y, textOpts(size * 1.8, "#00000000", { outline: accentOf(p[3]), outlineWidth: 3 * t.u, opacity: k }));
        var lx = x + pic.measure(num2, textOpts(size * 1.8, "#ffffffff")) + 40 * t.u, l = expoOut((t.s - 0.3) / 0.6) * size * 3 * k;
        pic.line(lx, y - size * 0.7, lx, y - size * 0.7 + l * 0.45, { stroke: accentOf(p[3]), width: 3 * t.u });
        var rise = life(t, 0.5, 0.7, 0.4), title = p[1];
        if (rise >= 0.999) { pic.text(title, lx + 40 * t.u, y, textOpts(size * 0.55, "#ffffffff")); return; }
        masked(pic, "title", [lx + 20 * t.u, y - size * 0.8, t.w - lx, size * 1.6], function () {
            pic.text(title, lx + 40 * t.u, y + (1 - rise) * size, textOpts(size * 0.55, "#ffffffff"));
        });
    }
});

tool({
    id: "gradientBorder", folder: MODERN, name: T("Glowing gradient border", "Շողացող գրադիենտ եզր", "Светящаяся градиентная рамка"),
    about: T("A soft rounded border of moving colour runs round the frame and glows.", "Շարժվող գույնի փափուկ կլորացված եզրը անցնում է կադրի շուրջ և շողում։", "Мягкая скруглённая рамка из движущегося цвета бежит вокруг кадра и светится."),
    params: [num("width", 2, 40, 10, "px"), num("distance", 0, 200, 40, "px"), num("speed", -2, 2, 0.35, " /s", 2), __paletteSetting(0), num("glow", 0, 80, 30, "px")],
    frame: function (pic, p, t) {
        var c = __palette(p[3]), m = p[1] * t.u, bw = p[0] * t.u, r = 28 * t.u, a = t.s * p[2] * 2 * PI;
        var dx = Math.cos(a) * t.w / 2, dy = Math.sin(a) * t.h / 2;
        pic.store("under");
        pic.linear(t.w / 2 - dx, t.h / 2 - dy, t.w / 2 + dx, t.h / 2 + dy, [0, c[0], 0.33, c[1], 0.66, c[2], 1, c[3]], {});
        pic.clipRect(m, m, t.w - 2 * m, t.h - 2 * m, { radius: r });
        pic.rect(m + bw, m + bw, t.w - 2 * m - 2 * bw, t.h - 2 * m - 2 * bw, { fill: "#ffffffff", radius: Math.max(0, r - bw), mode: "cut" });
        pic.store("ring");
        if (p[4] > 0.5) { pic.effect("gaussianBlur", [p[4] * t.u, 0]); pic.store("halo"); }
        pic.clear();
        pic.stored("under", {});
        if (p[4] > 0.5) pic.stored("halo", { mode: "add" });
        pic.stored("ring", {});
    }
});

tool({
    id: "bentoReveal", folder: MODERN, name: T("Bento grid", "Բենտո ցանց", "Бенто-сетка"),
    about: T("The picture arrives as rounded tiles of different sizes that pop in one by one, then the gaps close into the whole picture.", "Պատկերը հայտնվում է տարբեր չափերի կլորացված սալիկներով, որոնք մեկ առ մեկ դուրս են ցատկում, հետո բացվածքները փակվում են ամբողջական պատկերի մեջ։", "Картинка появляется скруглёнными плитками разного размера, выскакивающими по одной, потом промежутки смыкаются в целую картинку."),
    params: [expLength(1.8), num("width", 4, 60, 18, "px"), num("size", 0, 80, 34, "px")],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var tiles = [[0, 0, 0.5, 0.6], [0.5, 0, 0.25, 0.35], [0.75, 0, 0.25, 0.35], [0.5, 0.35, 0.5, 0.65], [0, 0.6, 0.25, 0.4], [0.25, 0.6, 0.25, 0.4]];
        var close = expoOut((t.s - p[0] * 0.7) / (p[0] * 0.3)), gap = p[1] * t.u * (1 - close), r = p[2] * t.u * (1 - close);
        pic.clear();
        for (var i = 0; i < tiles.length; ++i) {
            var e = Math.max(0, ease.outBack(clamp((t.s - i * p[0] * 0.08) / (p[0] * 0.3), 0, 1)));
            if (e <= 0) continue;
            var q = tiles[i], x = q[0] * t.w + gap / 2, y = q[1] * t.h + gap / 2, w = q[2] * t.w - gap, h = q[3] * t.h - gap;
            pic.piece(roundBox(x, y, w, h, r), { scale: e });
        }
    }
});

tool({
    id: "focusFrame", folder: MODERN, name: T("Focus frame", "Կենտրոնացման շրջանակ", "Рамка фокуса"),
    about: T("Everything goes soft and dim except a rounded frame that closes in on one part of the picture.", "Ամեն ինչ դառնում է մեղմ ու աղոտ, բացի կլորացված շրջանակից, որը մոտենում է պատկերի մի մասին։", "Всё становится мягким и тусклым, кроме скруглённой рамки, которая сужается на части картинки."),
    params: [placeSetting(0), num("size", 10, 90, 40, "pct"), num("softness", 0, 60, 22, "px"), num("dark", 0, 90, 45, "pct")],
    frame: function (pic, p, t) {
        var k = life(t, 0, 0.9, 0.5);
        if (k <= 0.001) return;
        var s = lerp(1, p[1] / 100, k), w = t.w * s, h = t.h * s, at = placeOf(p[0], t, w / 2 + 40 * t.u, h / 2 + 40 * t.u);
        var x = lerp(t.w / 2, at[0], k) - w / 2, y = lerp(t.h / 2, at[1], k) - h / 2, r = 24 * t.u;
        pic.store("sharp");
        pic.effect("gaussianBlur", [p[2] * t.u * k, 0]);
        pic.fill("#ff000000", { opacity: p[3] / 100 * k });
        masked(pic, "box", [x, y, w, h, r], function () { pic.stored("sharp", {}); });
        pic.rect(x, y, w, h, { stroke: rgba(255, 255, 255, 0.6 * k), width: 2 * t.u, radius: r });
    }
});

tool({
    id: "shineTitle", folder: MODERN, name: T("Shining title", "Փայլող վերնագիր", "Сияющий заголовок"),
    about: T("A big metal-coloured title with a band of light that sweeps across the letters only.", "Մեծ, մետաղագույն վերնագիր՝ լույսի շերտով, որն անցնում է միայն տառերի վրայով։", "Крупный заголовок цвета металла с полосой света, которая проходит только по буквам."),
    params: [words(TEXT, "PREMIUM"), num("size", 30, 320, 180, "px"), colourSetting(0), num("speed", 0.1, 3, 0.6, " /s", 2)],
    frame: function (pic, p, t) {
        var size = p[1] * t.u, o = textOpts(size, "#ffffffff", { align: "center" }), k = life(t, 0, 0.8, 0.5), rgb = __rgbOf(colourOf(p[2]));
        if (k <= 0.001) return;
        var cx = t.w / 2, cy = t.h / 2, band = lerp(-0.3, 1.3, __frac(t.s * p[3])) * t.w;
        pic.store("under");
        pic.clear();
        pic.text(p[0], cx, cy, o);
        pic.store("letters");
        pic.linear(0, cy - size / 2, 0, cy + size / 2, [0, rgba(rgb[0] * 0.6 + 100, rgb[1] * 0.6 + 100, rgb[2] * 0.6 + 100), 0.5, rgba(rgb[0], rgb[1], rgb[2]), 0.52, rgba(rgb[0] * 0.5, rgb[1] * 0.5, rgb[2] * 0.5), 1, rgba(rgb[0] * 0.9, rgb[1] * 0.9, rgb[2] * 0.9)], {});
        pic.linear(band - 80 * t.u, 0, band + 80 * t.u, 40 * t.u, [0, "#00ffffff", 0.5, "#ccffffff", 1, "#00ffffff"], { mode: "add" });
        pic.stored("letters", { mode: "mask" });
        pic.store("title");
        pic.clear();
        pic.stored("under", {});
        pic.text(p[0], cx + 4 * t.u, cy + 8 * t.u, withOpts(o, { fill: "#66000000", glow: 12 * t.u, glowOnly: true, opacity: k }));
        pic.stored("title", { opacity: k, scale: 0.96 + 0.04 * k });
    }
});

tool({
    id: "gradientTitle", folder: MODERN, name: T("Gradient title", "Գրադիենտ վերնագիր", "Градиентный заголовок"),
    about: T("The letters are filled with slowly moving colour and come in from a soft blur.", "Տառերը լցված են դանդաղ շարժվող գույնով և հայտնվում են մեղմ մշուշից։", "Буквы залиты медленно движущимся цветом и появляются из мягкого размытия."),
    params: [words(TEXT, T("Imagine more", "Երևակայիր ավելին", "Представь больше")), num("size", 30, 320, 150, "px"), __paletteSetting(1), num("speed", 0, 2, 0.3, " /s", 2)],
    frame: function (pic, p, t) {
        var size = p[1] * t.u, o = textOpts(size, "#ffffffff", { align: "center" }), k = life(t, 0, 1, 0.5), c = __palette(p[2]);
        if (k <= 0.001) return;
        var a = t.s * p[3] * 2 * PI, dx = Math.cos(a) * t.w / 2, dy = Math.sin(a) * size;
        pic.store("under");
        pic.clear();
        pic.text(p[0], t.w / 2, t.h / 2, o);
        pic.store("letters");
        pic.linear(t.w / 2 - dx, t.h / 2 - dy, t.w / 2 + dx, t.h / 2 + dy, [0, c[0], 0.35, c[1], 0.7, c[2], 1, c[3]], {});
        pic.stored("letters", { mode: "mask" });
        if (k < 1) pic.effect("gaussianBlur", [(1 - k) * 30 * t.u, 0]);
        pic.store("title");
        pic.clear();
        pic.stored("under", {});
        pic.stored("title", { opacity: k });
    }
});

tool({
    id: "rollingStat", folder: MODERN, name: T("Rolling number", "Գլորվող թիվ", "Прокручивающееся число"),
    about: T("A big number rolls into place digit by digit like a counter wheel, with a word under it.", "Մեծ թիվը թվանշան առ թվանշան գլորվում է իր տեղը, ինչպես հաշվիչի անիվը, տակը՝ բառ։", "Большое число встаёт на место цифра за цифрой, как колесо счётчика, под ним слово."),
    params: [num("to", 0, 999999, 2026), words(T("After the number", "Թվից հետո", "После числа"), "+"), words(T("Word", "Բառ", "Слово"), T("happy users", "գոհ օգտատեր", "довольных пользователей")),
             num("size", 40, 400, 200, "px"), accentSetting(0)],
    frame: function (pic, p, t) {
        var size = p[3] * t.u, digits = String(Math.round(p[0])), o = textOpts(size, "#ffffffff", { align: "center" });
        var dw = pic.measure("0", o) * 1.05, tail = String(p[1]), tw = tail ? pic.measure(tail, o) : 0;
        var total = dw * digits.length + tw, x = (t.w - total) / 2, y = t.h / 2 - size * 0.2, k = life(t, 0, 0.5, 0.5);
        if (k <= 0.001) return;
        for (var i = 0; i < digits.length; ++i) {
            var d = Number(digits.charAt(i)), e = ease.outCubic(clamp((t.s - i * 0.12) / 1.4, 0, 1)), v = d * e + (1 - e) * 0, lo = Math.floor(v), f = v - lo;
            var cx = x + dw * (i + 0.5);
            if (e >= 1) { pic.text(String(d), cx, y, o); continue; }
            masked(pic, "digit", [cx - dw / 2, y - size * 0.65, dw, size * 1.3], function () {
                pic.text(String(lo % 10), cx, y - f * size * 1.1, o);
                pic.text(String((lo + 1) % 10), cx, y + (1 - f) * size * 1.1, o);
            });
        }
        if (tail) pic.text(tail, x + dw * digits.length + tw / 2, y, withOpts(o, { fill: accentOf(p[4]), opacity: k }));
        pic.text(p[2], t.w / 2, y + size * 0.95, textOpts(size * 0.28, "#ddffffff", { align: "center", bold: false, opacity: k }));
    }
});

tool({
    id: "donutStat", folder: MODERN, name: T("Ring stat", "Օղակաձև ցուցանիշ", "Кольцевой показатель"),
    about: T("A ring fills to a percentage with a soft rounded end on a glass disc; the number counts up in the middle.", "Օղակը լցվում է մինչև տոկոսը՝ մեղմ կլորացված ծայրով, ապակե սկավառակի վրա, մեջտեղում թիվը հաշվում է։", "Кольцо заполняется до процента с мягким скруглённым концом на стеклянном диске; в центре растёт число."),
    params: [num("to", 0, 100, 72, "pct"), words(T("Word", "Բառ", "Слово"), T("happy clients", "գոհ հաճախորդ", "довольных клиентов")), num("size", 40, 400, 180, "px"), accentSetting(2), placeSetting(0)],
    frame: function (pic, p, t) {
        var r = p[2] * t.u, at = placeOf(p[4], t, r + 60 * t.u, r + 60 * t.u), k = life(t, 0, 0.6, 0.4), e = ease.outCubic(enter(t, 1.6)), v = p[0] * e;
        if (k <= 0.001) return;
        glassPanel(pic, t, at[0] - r, at[1] - r, 2 * r, 2 * r, r, 24 * t.u);
        pic.circle(at[0], at[1], r * 0.78, { stroke: "#30ffffff", width: r * 0.12, opacity: k });
        if (v > 0.1) pic.arc(at[0], at[1], r * 0.78, -90, 3.6 * v, { stroke: accentOf(p[3]), width: r * 0.12, glow: r * 0.05, opacity: k });
        pic.text(Math.round(v) + "%", at[0], at[1] - r * 0.08, textOpts(r * 0.42, "#ffffffff", { align: "center", opacity: k }));
        pic.text(p[1], at[0], at[1] + r * 0.32, textOpts(r * 0.13, "#ccffffff", { align: "center", bold: false, opacity: k }));
    }
});

tool({
    id: "tagPills", folder: MODERN, name: T("Tag pills", "Պիտակներ", "Теги-плашки"),
    about: T("A row of rounded tags pops up one after another; write them with commas between.", "Կլորացված պիտակների շարքը մեկը մյուսի հետևից հայտնվում է. գրեք դրանք ստորակետերով։", "Ряд скруглённых тегов появляется один за другим; пишите их через запятую."),
    params: [words(TEXT, T("design, motion, sound, colour", "դիզայն, շարժում, ձայն, գույն", "дизайн, движение, звук, цвет")), num("size", 20, 160, 48, "px"), accentSetting(4), placeSetting(2)],
    frame: function (pic, p, t) {
        var tags = String(p[0]).split(",").map(function (s) { return s.trim(); }).filter(function (s) { return s.length; });
        var size = p[1] * t.u, o = textOpts(size, "#ff111111", { align: "center" }), pad2 = size * 0.7, gap = size * 0.35, widths = [], total = 0;
        for (var i = 0; i < tags.length; ++i) { widths.push(pic.measure(tags[i], o) + 2 * pad2); total += widths[i] + (i ? gap : 0); }
        var at = placeOf(p[3], t, total / 2 + 50 * t.u, size * 1.4 + 50 * t.u), x = at[0] - total / 2, h = size * 1.7;
        for (var j = 0; j < tags.length; ++j) {
            var e = Math.max(0, ease.outBack(clamp((t.s - 0.15 * j) / 0.5, 0, 1))) * life(t, 0, 0.01, 0.4);
            if (e > 0.01) {
                var cx = x + widths[j] / 2, w = widths[j] * e, hh = h * e;
                pic.rect(cx - w / 2, at[1] - hh / 2, w, hh, { fill: j % 2 ? "#ffffffff" : accentOf(p[2]), radius: hh / 2 });
                pic.text(tags[j], cx, at[1], withOpts(o, { size: size * e }));
            }
            x += widths[j] + gap;
        }
    }
});

tool({
    id: "layeredWipe", folder: MODERN, name: T("Layered colour wipe", "Շերտավոր գունավոր անցում", "Многослойная цветная шторка"),
    about: T("Three slanted bands of colour sweep across one after another and uncover the picture, or cover it at the end.", "Երեք թեք գունավոր շերտեր մեկը մյուսի հետևից անցնում են և բացում պատկերը կամ վերջում ծածկում այն։", "Три косые цветные полосы одна за другой проносятся и открывают картинку или закрывают её в конце."),
    params: [expLength(1.1), pick("direction", WHEN, 2), accentSetting(0), num("angle", -40, 40, 14, "deg")],
    frame: function (pic, p, t) {
        var k = __whenK(t, p[0], p[1]);
        if (k === 0) return;
        var m = k < 0 ? 1 + k : k, slant = Math.tan(p[3] * PI / 180) * t.h, span = t.w + Math.abs(slant) * 2;
        var colours = [accentOf(p[2]), "#ffffffff", "#ff101014"];
        function edge(e) { return lerp(-Math.abs(slant), span, e); }
        var reveal = edge(ease.inOut(clamp((m - 0.3) / 0.7, 0, 1)));
        if (k < 0) pic.clipPoly([-span, 0, reveal, 0, reveal - slant, t.h, -span, t.h], {});
        else pic.clipPoly([reveal, 0, span * 2, 0, span * 2, t.h, reveal - slant, t.h], { invert: false });
        for (var i = 0; i < 3; ++i) {
            var e = ease.inOut(clamp((m - i * 0.15) / 0.7, 0, 1)), x1 = edge(e), x0 = x1 - t.w * 0.25;
            if (e <= 0 || e >= 1) continue;
            pic.poly([x0, 0, x1, 0, x1 - slant, t.h, x0 - slant, t.h], { fill: colours[i] });
        }
    }
});
