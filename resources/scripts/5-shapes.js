// Shapes and graphics drawn over the picture.
function __across(t, v) { return t.w / 2 + v / 100 * t.w; }
function __down(t, v) { return t.h / 2 + v / 100 * t.h; }

tool({
    id: "progressBar", folder: FOLDER.shapes, name: T("Progress bar", "Առաջընթացի գիծ", "Полоса прогресса"),
    about: T("A bar along the bottom that fills as the clip plays.", "Ներքևի գիծ, որը լցվում է հոլովակի ընթացքում։", "Полоса внизу, которая заполняется по ходу клипа."),
    params: [colourSetting(0), num("width", 2, 60, 10, "px"), pick("position", T("Bottom|Top", "Ներքև|Վերև", "Снизу|Сверху"), 0)],
    frame: function (pic, p, t) {
        var h = p[1] * t.u, y = p[2] > 0.5 ? 0 : t.h - h, k = clamp(t.s / Math.max(0.1, t.len), 0, 1);
        pic.rect(0, y, t.w, h, { fill: "#55000000" });
        pic.rect(0, y, t.w * k, h, { fill: colourOf(p[0]), glow: 0.6 * h });
    }
});

tool({
    id: "countdownRing", folder: FOLDER.shapes, name: T("Countdown ring", "Հետհաշվարկի օղակ", "Кольцо обратного отсчёта"),
    about: T("A ring that empties with the seconds left, the number inside.", "Օղակ, որը դատարկվում է մնացած վայրկյանների հետ, ներսում՝ թիվը։", "Кольцо, которое пустеет с оставшимися секундами, с числом внутри."),
    params: [num("from", 1, 60, 5, "s"), num("size", 40, 400, 140, "px"), colourSetting(0), placeSetting(0)],
    frame: function (pic, p, t) {
        var left = Math.max(0, p[0] - t.s), r = p[1] * t.u / 2;
        var at = placeOf(p[3], t, r + 40 * t.u, r + 40 * t.u);
        pic.circle(at[0], at[1], r, { fill: "#99000000" });
        if (left > 0) pic.arc(at[0], at[1], 0.86 * r, -90, 360 * left / p[0], { stroke: colourOf(p[2]), width: 0.14 * r, glow: 0.08 * r });
        pic.text(String(Math.ceil(left)), at[0], at[1], { size: 0.9 * r, fill: "#ffffffff" });
    }
});

tool({
    id: "circleBurst", folder: FOLDER.shapes, name: T("Circle burst", "Շրջանների պայթյուն", "Взрыв кругов"),
    about: T("Rings burst out from the middle at the start of the clip.", "Հոլովակի սկզբում օղակները դուրս են պայթում մեջտեղից։", "В начале клипа из центра разлетаются кольца."),
    params: [colourSetting(0), num("length", 0.2, 3, 0.9, "s", 1), num("count", 1, 6, 3), placeSetting(0)],
    frame: function (pic, p, t) {
        var n = Math.max(1, Math.round(p[2])), at = placeOf(p[3], t, 0.2 * t.w, 0.2 * t.h), far = 0.45 * Math.max(t.w, t.h);
        for (var i = 0; i < n; ++i) {
            var e = (t.s - i * p[1] * 0.25) / p[1];
            if (e <= 0 || e >= 1) continue;
            var k = ease.outCubic(e);
            pic.circle(at[0], at[1], k * far, { stroke: colourOf(p[0], 1 - e), width: (14 * (1 - e) + 1) * t.u, glow: 6 * t.u });
        }
    }
});

tool({
    id: "ripples", folder: FOLDER.shapes, name: T("Ripples", "Ալիքներ", "Круги на воде"),
    about: T("Rings spread out again and again, as on water.", "Օղակները նորից ու նորից տարածվում են, ինչպես ջրի վրա։", "Кольца расходятся снова и снова, как по воде."),
    params: [colourSetting(1), num("speed", 0.1, 3, 0.6, "x", 1), placeSetting(0)],
    frame: function (pic, p, t) {
        var at = placeOf(p[2], t, 0.2 * t.w, 0.2 * t.h), far = 0.5 * Math.max(t.w, t.h);
        for (var i = 0; i < 4; ++i) {
            var e = __frac(t.s * p[1] + i / 4);
            pic.circle(at[0], at[1], e * far, { stroke: colourOf(p[0], 0.7 * (1 - e)), width: 4 * t.u });
        }
    }
});

tool({
    id: "crosshair", folder: FOLDER.shapes, name: T("Target", "Նշանառություն", "Прицел"),
    about: T("A turning target that locks on to a point of the picture.", "Պտտվող նշանակետ, որը կառչում է պատկերի մի կետին։", "Вращающийся прицел, который захватывает точку картинки."),
    params: [colourSetting(2), num("size", 40, 600, 180, "px"), num("across", -50, 50, 0, "pct"), num("down", -50, 50, 0, "pct")],
    frame: function (pic, p, t) {
        var e = ease.outCubic(enter(t, 0.8)), r = p[1] * t.u / 2 * (2 - e), c = colourOf(p[0]);
        var x = __across(t, p[2]), y = __down(t, p[3]), o = { stroke: c, width: 3 * t.u, glow: 4 * t.u };
        var spin = t.s * 40 + (1 - e) * 180;
        for (var i = 0; i < 4; ++i) pic.arc(x, y, r, spin + i * 90 + 10, 70, o);
        pic.circle(x, y, r * 0.45, { stroke: c, width: 2 * t.u });
        for (var j = 0; j < 4; ++j) {
            var a = j * PI / 2;
            pic.line(x + Math.cos(a) * r * 0.2, y + Math.sin(a) * r * 0.2, x + Math.cos(a) * r * 0.7, y + Math.sin(a) * r * 0.7, { stroke: c, width: 2 * t.u });
        }
    }
});

tool({
    id: "underline", folder: FOLDER.shapes, name: T("Underline", "Ընդգծում", "Подчёркивание"),
    about: T("A line draws itself under something in the picture.", "Գիծը ինքն իրեն գծվում է պատկերի ինչ-որ բանի տակ։", "Линия сама прорисовывается под чем-то на картинке."),
    params: [colourSetting(0), num("size", 5, 100, 40, "pct"), num("down", -50, 50, 20, "pct"), num("width", 2, 40, 10, "px"), num("length", 0.1, 3, 0.6, "s", 1)],
    frame: function (pic, p, t) {
        var w = p[1] / 100 * t.w, x = (t.w - w) / 2, y = __down(t, p[2]), e = ease.outCubic(enter(t, p[4]));
        if (e > 0) pic.line(x, y, x + w * e, y, { stroke: colourOf(p[0]), width: p[3] * t.u });
    }
});

tool({
    id: "pointer", folder: FOLDER.shapes, name: T("Pointing arrow", "Ցուցիչ սլաք", "Указывающая стрелка"),
    about: T("An arrow bobs up and down, pointing at something.", "Սլաքը վեր ու վար է շարժվում՝ ինչ-որ բան ցույց տալով։", "Стрелка покачивается вверх-вниз, указывая на что-то."),
    params: [colourSetting(0), num("size", 20, 300, 90, "px"), num("across", -50, 50, 0, "pct"), num("down", -50, 50, -10, "pct"), num("angle", 0, 360, 90, "deg")],
    frame: function (pic, p, t) {
        var s = p[1] * t.u, a = p[4] * PI / 180, bob = Math.sin(t.s * 2 * PI * 1.2) * 0.15 * s;
        var tipX = __across(t, p[2]) - Math.cos(a) * bob, tipY = __down(t, p[3]) - Math.sin(a) * bob;
        var pts = [[0, 0], [-0.45, -0.35], [-0.45, -0.14], [-1, -0.14], [-1, 0.14], [-0.45, 0.14], [-0.45, 0.35]], flat = [];
        for (var i = 0; i < pts.length; ++i) {
            var px = pts[i][0] * s, py = pts[i][1] * s;
            flat.push(tipX + px * Math.cos(a) - py * Math.sin(a), tipY + px * Math.sin(a) + py * Math.cos(a));
        }
        pic.poly(flat, { fill: colourOf(p[0]), stroke: "#aa000000", width: 2 * t.u, under: true, glow: 3 * t.u });
    }
});

tool({
    id: "highlightBox", folder: FOLDER.shapes, name: T("Highlight box", "Ընդգծման շրջանակ", "Рамка выделения"),
    about: T("A frame draws itself round a part of the picture.", "Շրջանակը ինքն իրեն գծվում է պատկերի մի մասի շուրջ։", "Рамка сама прорисовывается вокруг части картинки."),
    params: [colourSetting(0), num("size", 5, 100, 40, "pct"), num("across", -50, 50, 0, "pct"), num("down", -50, 50, 0, "pct"), num("width", 1, 30, 6, "px"), num("length", 0.1, 3, 0.8, "s", 1)],
    frame: function (pic, p, t) {
        var w = p[1] / 100 * t.w, h = w * 0.6, x = __across(t, p[2]) - w / 2, y = __down(t, p[3]) - h / 2;
        var e = ease.inOut(enter(t, p[5])), total = 2 * (w + h), left = e * total;
        var corners = [x, y, x + w, y, x + w, y + h, x, y + h, x, y], pts = [x, y];
        for (var i = 0; i < 4 && left > 0; ++i) {
            var x0 = corners[2 * i], y0 = corners[2 * i + 1], x1 = corners[2 * i + 2], y1 = corners[2 * i + 3];
            var len = Math.abs(x1 - x0) + Math.abs(y1 - y0), k = Math.min(1, left / len);
            pts.push(x0 + (x1 - x0) * k, y0 + (y1 - y0) * k);
            left -= len;
        }
        pic.poly(pts, { stroke: colourOf(p[0]), width: p[4] * t.u, close: false, glow: 3 * t.u });
    }
});

tool({
    id: "thirdsGrid", folder: FOLDER.shapes, name: T("Thirds grid", "Երրորդների ցանց", "Сетка третей"),
    about: T("Lines that split the picture in thirds, to place things well.", "Գծեր, որոնք պատկերը բաժանում են երրորդների՝ առարկաները լավ դասավորելու համար։", "Линии, делящие картинку на трети, чтобы удачно расставлять объекты."),
    params: [num("opacity", 5, 100, 50, "pct"), num("count", 2, 12, 3)],
    frame: function (pic, p, t) {
        var n = Math.max(2, Math.round(p[1])), o = { stroke: rgba(255, 255, 255, p[0] / 100), width: 1.5 * t.u };
        for (var i = 1; i < n; ++i) {
            pic.line(t.w * i / n, 0, t.w * i / n, t.h, o);
            pic.line(0, t.h * i / n, t.w, t.h * i / n, o);
        }
    }
});

tool({
    id: "rays", folder: FOLDER.shapes, name: T("Turning rays", "Պտտվող ճառագայթներ", "Вращающиеся лучи"),
    about: T("Rays turn slowly round a point, as behind a prize or a title.", "Ճառագայթները դանդաղ պտտվում են մի կետի շուրջ, ինչպես մրցանակի կամ վերնագրի հետևում։", "Лучи медленно вращаются вокруг точки, как за призом или заголовком."),
    params: [colourSetting(0), num("count", 4, 40, 16), num("opacity", 5, 100, 25, "pct"), num("speed", -90, 90, 15, " °/s")],
    frame: function (pic, p, t) {
        var n = Math.max(1, Math.round(p[1])), r = Math.sqrt(t.w * t.w + t.h * t.h), span = 180 / n;
        for (var i = 0; i < n; ++i)
            pic.arc(t.w / 2, t.h / 2, r, t.s * p[3] + i * 360 / n, span, { fill: colourOf(p[0], p[2] / 100), pie: true });
    }
});

tool({
    id: "equaliser", folder: FOLDER.shapes, name: T("Equaliser bars", "Էկվալայզերի սյուներ", "Полосы эквалайзера"),
    about: T("Bars that jump as if to music along the bottom.", "Ներքևում սյուներ, որոնք ցատկում են, կարծես երաժշտության տակ։", "Столбики внизу, которые прыгают будто под музыку."),
    params: [colourSetting(0), num("count", 4, 80, 24), num("height", 20, 600, 160, "px"), num("speed", 1, 30, 10, " /s")],
    frame: function (pic, p, t) {
        var n = Math.max(1, Math.round(p[1])), bw = t.w / n;
        for (var i = 0; i < n; ++i) {
            var h = (0.15 + 0.85 * (0.5 + 0.5 * noise(t.s * p[3] + i * 3.7, t.seed + i))) * p[2] * t.u;
            pic.rect(i * bw + bw * 0.15, t.h - h, bw * 0.7, h, { fill: colourOf(p[0], 0.85), radius: 3 * t.u });
        }
    }
});

tool({
    id: "spinner", folder: FOLDER.shapes, name: T("Loading spinner", "Բեռնման պտտիչ", "Индикатор загрузки"),
    about: T("A turning arc, as while something loads.", "Պտտվող աղեղ, ինչպես ինչ-որ բանի բեռնման ժամանակ։", "Вращающаяся дуга, как при загрузке."),
    params: [colourSetting(1), num("size", 20, 400, 90, "px"), placeSetting(0)],
    frame: function (pic, p, t) {
        var r = p[1] * t.u / 2, at = placeOf(p[2], t, r + 40 * t.u, r + 40 * t.u);
        pic.circle(at[0], at[1], r, { stroke: colourOf(p[0], 0.2), width: 0.18 * r });
        pic.arc(at[0], at[1], r, t.s * 360, 90 + 60 * Math.sin(t.s * 3), { stroke: colourOf(p[0]), width: 0.18 * r });
    }
});

tool({
    id: "starburst", folder: FOLDER.shapes, name: T("Starburst badge", "Աստղաձև նշան", "Значок-звезда"),
    about: T("A spiky star pops up and turns slowly, for an offer or news.", "Փշոտ աստղը հայտնվում է և դանդաղ պտտվում՝ առաջարկի կամ նորության համար։", "Колючая звезда выскакивает и медленно вращается — для акции или новости."),
    params: [colourSetting(2), num("size", 40, 600, 220, "px"), placeSetting(4), num("count", 8, 40, 18)],
    frame: function (pic, p, t) {
        var r = p[1] * t.u / 2 * Math.max(0, ease.outBack(enter(t, 0.5))), n = Math.max(3, Math.round(p[3]));
        var at = placeOf(p[2], t, p[1] * t.u / 2 + 30 * t.u, p[1] * t.u / 2 + 30 * t.u), pts = [], turn = t.s * 12 * PI / 180;
        for (var i = 0; i < 2 * n; ++i) {
            var a = turn + i * PI / n, rr = i % 2 ? r * 0.78 : r;
            pts.push(at[0] + Math.cos(a) * rr, at[1] + Math.sin(a) * rr);
        }
        pic.poly(pts, { fill: colourOf(p[0]), stroke: "#ffffffff", width: 3 * t.u });
    }
});

tool({
    id: "zigzag", folder: FOLDER.shapes, name: T("Zigzag line", "Զիգզագ գիծ", "Зигзаг"),
    about: T("A zigzag draws itself across the picture.", "Զիգզագը ինքն իրեն գծվում է պատկերի վրայով։", "Зигзаг сам прорисовывается поперёк картинки."),
    params: [colourSetting(0), num("width", 2, 30, 8, "px"), num("down", -50, 50, 30, "pct"), num("length", 0.1, 4, 1.2, "s", 1)],
    frame: function (pic, p, t) {
        var e = ease.inOut(enter(t, p[3])), y = __down(t, p[2]), n = 12, amp = 0.04 * t.h, end = e * t.w;
        if (e <= 0) return;
        var pts = [0, y + amp];
        for (var i = 1; i <= n; ++i) {
            var x0 = t.w * (i - 1) / n, x1 = t.w * i / n, y0 = y + (i % 2 ? amp : -amp), y1 = y + (i % 2 ? -amp : amp);
            if (x1 <= end) { pts.push(x1, y1); continue; }
            var f = (end - x0) / (x1 - x0);
            pts.push(lerp(x0, x1, f), lerp(y0, y1, f));
            break;
        }
        pic.poly(pts, { stroke: colourOf(p[0]), width: p[1] * t.u, close: false });
    }
});

tool({
    id: "focusCircle", folder: FOLDER.shapes, name: T("Focus circle", "Ուշադրության շրջան", "Круг внимания"),
    about: T("Everything but a circle is darkened, to point at what matters.", "Բոլորը, բացի շրջանից, մթնեցված է՝ կարևորը ցույց տալու համար։", "Всё, кроме круга, затемнено, чтобы указать на главное."),
    params: [num("size", 5, 80, 22, "pct"), num("across", -50, 50, 0, "pct"), num("down", -50, 50, 0, "pct"), num("dark", 0, 100, 65, "pct"), colourSetting(0)],
    frame: function (pic, p, t) {
        var r = p[0] / 100 * Math.min(t.w, t.h), x = __across(t, p[1]), y = __down(t, p[2]);
        var e = ease.outCubic(enter(t, 0.6));
        pic.store("lit");
        pic.fill("#ff000000", { opacity: p[3] / 100 * e });
        pic.store("dim");
        pic.clear();
        pic.stored("lit", {});
        pic.clipCircle(x, y, r, {});
        pic.store("hole");
        pic.clear();
        pic.stored("dim", {});
        pic.stored("hole", {});
        pic.circle(x, y, r, { stroke: colourOf(p[4]), width: 4 * t.u, glow: 6 * t.u, opacity: e });
    }
});
