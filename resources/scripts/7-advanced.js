// Advanced effects: the picture cut into pieces, repeated, mirrored or bent.
var ADV = T("Advanced effects", "Բարդ էֆեկտներ", "Сложные эффекты");
function advLength(v) { return num("length", 0.2, 5, v || 1.2, "s", 1); }

function shards(t, across, seed) {
    across = Math.max(1, Math.round(across));
    var down = Math.max(1, Math.round(across * t.h / t.w)), cw = t.w / across, ch = t.h / down, pts = [];
    for (var y = 0; y <= down; ++y) {
        var row = [];
        for (var x = 0; x <= across; ++x) {
            var px = x * cw, py = y * ch;
            if (x > 0 && x < across && y > 0 && y < down) {
                px += (rnd(seed, 97 * y + x) - 0.5) * 0.7 * cw;
                py += (rnd(seed + 1, 97 * y + x) - 0.5) * 0.7 * ch;
            }
            row.push([px, py]);
        }
        pts.push(row);
    }
    var out = [];
    for (var r = 0; r < down; ++r) {
        for (var c = 0; c < across; ++c) {
            var a = pts[r][c], b = pts[r][c + 1], d = pts[r + 1][c], e = pts[r + 1][c + 1];
            if (rnd(seed + 2, 97 * r + c) < 0.5) {
                out.push([a[0], a[1], b[0], b[1], e[0], e[1]], [a[0], a[1], e[0], e[1], d[0], d[1]]);
            } else {
                out.push([a[0], a[1], b[0], b[1], d[0], d[1]], [b[0], b[1], e[0], e[1], d[0], d[1]]);
            }
        }
    }
    return out;
}

function middleOf(s) {
    var x = 0, y = 0, n = Math.floor(s.length / 2);
    for (var i = 0; i < n; ++i) { x += s[2 * i]; y += s[2 * i + 1]; }
    return n ? [x / n, y / n] : [0, 0];
}

function flyShards(pic, t, across, k, spin) {
    var list = shards(t, across, t.seed + 31);
    pic.clear();
    for (var i = 0; i < list.length; ++i) {
        var m = middleOf(list[i]), dx = m[0] - t.w / 2, dy = m[1] - t.h / 2, len = Math.sqrt(dx * dx + dy * dy) + 1;
        var lag = rnd(t.seed + 5, i) * 0.35, e = clamp((k - lag) / (1 - lag), 0, 1);
        var push = e * (0.6 + rnd(t.seed + 6, i)) * Math.max(t.w, t.h) * 0.9;
        var o = { x: dx / len * push, y: dy / len * push + e * e * t.h * 0.5, rotate: (rnd(t.seed + 7, i) - 0.5) * 2 * spin * e,
                  scale: 1 - 0.4 * e, opacity: 1 - e * e };
        if (e > 0) o.shade = rgba(0, 0, 0, Math.min(0.5, e * rnd(t.seed + 8, i)));
        pic.piece(list[i], o);
    }
}

function __cells(t, across) {
    across = Math.max(1, Math.round(across));
    var down = Math.max(1, Math.round(across * t.h / t.w)), cw = t.w / across, ch = t.h / down, out = [];
    for (var r = 0; r < down; ++r)
        for (var c = 0; c < across; ++c)
            out.push({ c: c, r: r, n: across, m: down, pts: [c * cw, r * ch, (c + 1) * cw, r * ch, (c + 1) * cw, (r + 1) * ch, c * cw, (r + 1) * ch] });
    return out;
}

tool({
    id: "shatter", folder: ADV, name: T("Shatter", "Փշրում", "Разбитое стекло"),
    about: T("At the end the picture breaks like glass and the shards fly away.", "Վերջում պատկերը կոտրվում է ապակու պես, և բեկորները թռչում են։", "В конце картинка разбивается как стекло, и осколки разлетаются."),
    params: [advLength(1.2), num("count", 3, 16, 7), num("turns", 0, 720, 240, "deg")],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k > 0) flyShards(pic, t, Math.round(p[1]), ease.inQuad(k), p[2]);
    }
});

tool({
    id: "assemble", folder: ADV, name: T("Assemble from shards", "Հավաքում բեկորներից", "Сборка из осколков"),
    about: T("Shards fly in from everywhere and lock together into the picture.", "Բեկորները թռչում են ամեն կողմից և միանում՝ կազմելով պատկերը։", "Осколки слетаются отовсюду и складываются в картинку."),
    params: [advLength(1.2), num("count", 3, 16, 7), num("turns", 0, 720, 240, "deg")],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e < 1) flyShards(pic, t, Math.round(p[1]), 1 - ease.outCubic(e), p[2]);
    }
});

tool({
    id: "puzzle", folder: ADV, name: T("Puzzle", "Փազլ", "Пазл"),
    about: T("Square pieces drop into place one after another until the picture is whole.", "Քառակուսի կտորները մեկը մյուսի հետևից ընկնում են իրենց տեղը, մինչև պատկերն ամբողջանա։", "Квадратные кусочки один за другим падают на место, пока картинка не сложится."),
    params: [advLength(1.6), num("count", 2, 12, 5)],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var cells = __cells(t, p[1]), n = cells.length;
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var order = rnd(t.seed + 3, i), e = clamp((t.s - order * p[0] * 0.7) / (p[0] * 0.3), 0, 1);
            if (e <= 0) continue;
            pic.piece(cells[i].pts, { y: -(1 - ease.outBounce(e)) * t.h * 0.7, shade: rgba(0, 0, 0, 0.3 * (1 - e)) });
        }
    }
});

tool({
    id: "tileFlip", folder: ADV, name: T("Tile flip", "Սալիկների շրջում", "Переворот плиток"),
    about: T("The picture appears as a wave of tiles that turn over one by one.", "Պատկերը հայտնվում է սալիկների ալիքով, որոնք մեկ առ մեկ շրջվում են։", "Картинка появляется волной плиток, которые переворачиваются одна за другой."),
    params: [advLength(1.4), num("count", 2, 16, 8)],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var cells = __cells(t, p[1]);
        pic.clear();
        for (var i = 0; i < cells.length; ++i) {
            var c = cells[i], delay = (c.c + c.r) / (c.n + c.m) * p[0] * 0.6;
            var e = clamp((t.s - delay) / (p[0] * 0.4), 0, 1);
            if (e <= 0) continue;
            var sx = Math.sin(e * PI / 2);
            pic.piece(c.pts, { scaleX: sx, shade: rgba(0, 0, 0, 0.5 * (1 - sx)) });
        }
    }
});

tool({
    id: "sliceGlitch", folder: ADV, name: T("Slice glitch", "Շերտերի խափանում", "Сбой полосами"),
    about: T("Horizontal slices of the picture jump sideways with split colour, in short bursts.", "Պատկերի հորիզոնական շերտերը կարճ պոռթկումներով ցատկում են կողք՝ բաժանված գույներով։", "Горизонтальные полосы картинки короткими вспышками скачут вбок с расслоением цвета."),
    params: [num("amount", 0, 100, 50, "pct"), num("count", 2, 40, 12), num("speed", 1, 30, 8, " /s")],
    frame: function (pic, p, t) {
        var i = step(t, p[2]), a = p[0] / 100;
        if (a <= 0 || rnd(t.seed, i) > 0.4) return;
        var n = Math.max(1, Math.round(p[1])), h = t.h / n;
        for (var k = 0; k < n; ++k) {
            if (rnd(t.seed + 1, i * 53 + k) > 0.5) continue;
            var dx = (rnd(t.seed + 2, i * 53 + k) - 0.5) * 0.3 * t.w * a, y = k * h;
            var strip = [0, y, t.w, y, t.w, y + h, 0, y + h];
            pic.piece(strip, { x: dx });
            pic.piece(strip, { x: dx + 8 * t.u * a, opacity: 0.5, mode: "screen", shade: rgba(255, 0, 60, 0.35) });
        }
    }
});

tool({
    id: "stripeSlide", folder: ADV, name: T("Stripe slide in", "Շերտերի սահք", "Въезд полосами"),
    about: T("Strips of the picture slide in from both sides in turn and meet in place.", "Պատկերի շերտերը հերթով սահում են երկու կողմից և հանդիպում իրենց տեղում։", "Полосы картинки поочерёдно въезжают с обеих сторон и встают на место."),
    params: [advLength(1), num("stripes", 2, 40, 10)],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var n = Math.max(1, Math.round(p[1])), h = t.h / n;
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var e = ease.outCubic(clamp((t.s - i / n * 0.4 * p[0]) / (p[0] * 0.6), 0, 1));
            if (e <= 0) continue;
            pic.piece([0, i * h, t.w, i * h, t.w, (i + 1) * h, 0, (i + 1) * h], { x: (i % 2 ? 1 : -1) * (1 - e) * t.w });
        }
    }
});

tool({
    id: "explodeGrid", folder: ADV, name: T("Explode into squares", "Պայթյուն քառակուսիների", "Взрыв на квадраты"),
    about: T("At the end the picture bursts into spinning squares that fall away.", "Վերջում պատկերը պայթում է պտտվող քառակուսիների, որոնք ընկնում են։", "В конце картинка разлетается на вращающиеся квадраты, которые падают."),
    params: [advLength(1.2), num("count", 3, 24, 10)],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k <= 0) return;
        var cells = __cells(t, p[1]);
        pic.clear();
        for (var i = 0; i < cells.length; ++i) {
            var m = middleOf(cells[i].pts), dx = m[0] - t.w / 2, dy = m[1] - t.h / 2;
            var e = clamp((k - rnd(t.seed + 4, i) * 0.3) / 0.7, 0, 1), f = 0.8 + rnd(t.seed + 5, i);
            pic.piece(cells[i].pts, { x: dx * e * f, y: dy * e * f + e * e * t.h * 0.8, rotate: (rnd(t.seed + 6, i) - 0.5) * 720 * e,
                                      scale: 1 - 0.5 * e, opacity: 1 - e * e });
        }
    }
});

tool({
    id: "kaleidoscope", folder: ADV, name: T("Kaleidoscope", "Կալեյդոսկոպ", "Калейдоскоп"),
    about: T("A wedge of the picture is mirrored round the middle like a kaleidoscope, slowly turning.", "Պատկերի սեպը հայելապատկերվում է մեջտեղի շուրջ, ինչպես կալեյդոսկոպում, և դանդաղ պտտվում։", "Клин картинки отражается вокруг центра, как в калейдоскопе, и медленно вращается."),
    params: [num("count", 3, 16, 6), num("speed", -90, 90, 15, " °/s"), num("opacity", 0, 100, 100, "pct")],
    frame: function (pic, p, t) {
        // The wedge reaches the nearer edge; each copy is enlarged about the middle until the turned fan covers the frame.
        var n = Math.max(3, Math.round(p[0])), stepA = 360 / n, cx = t.w / 2, cy = t.h / 2, r = cy / Math.cos(PI / n);
        var a0 = (-90 - stepA / 2) * PI / 180, a1 = (-90 + stepA / 2) * PI / 180;
        var wedge = [cx, cy, cx + Math.cos(a0) * r, cy + Math.sin(a0) * r, cx + Math.cos(a1) * r, cy + Math.sin(a1) * r];
        var box = [Math.min(wedge[0], wedge[2], wedge[4]), Math.max(wedge[0], wedge[2], wedge[4]), Math.min(wedge[1], wedge[3], wedge[5]), Math.max(wedge[1], wedge[3], wedge[5])];
        var ox = cx - (box[0] + box[1]) / 2, oy = cy - (box[2] + box[3]) / 2;
        var grow = Math.sqrt(t.w * t.w + t.h * t.h) / 2 / (cy * Math.cos(PI / n));
        pic.store("before");
        pic.clear();
        for (var i = 0; i < n; ++i)
            pic.piece(wedge, { ox: ox, oy: oy, rotate: i * stepA, scaleX: i % 2 ? -grow : grow, scaleY: grow });
        pic.transform({ rotate: t.s * p[1] });
        if (p[2] < 100) {
            pic.store("kal");
            pic.clear();
            pic.stored("before", {});
            pic.stored("kal", { opacity: p[2] / 100 });
        }
    }
});

tool({
    id: "pictureTunnel", folder: ADV, name: T("Picture tunnel", "Պատկերի թունել", "Тоннель из картинок"),
    about: T("The picture repeats inside itself, smaller and smaller, and flies towards you.", "Պատկերը կրկնվում է իր ներսում՝ ավելի ու ավելի փոքր, և թռչում է դեպի ձեզ։", "Картинка повторяется внутри себя, всё меньше и меньше, и летит на вас."),
    params: [num("count", 2, 10, 6), num("speed", 0, 3, 0.5, " /s", 2), num("angle", -45, 45, 6, "deg")],
    frame: function (pic, p, t) {
        var n = Math.max(2, Math.round(p[0])), ph = __frac(t.s * p[1]);
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var k = i - ph, s = Math.pow(0.72, k);
            pic.original({ scale: s, rotate: p[2] * k, opacity: i === 0 ? 1 - ph * 0.5 : 1 });
        }
    }
});

tool({
    id: "echoTrail", folder: ADV, name: T("Echo trail", "Արձագանքի հետք", "Эхо-шлейф"),
    about: T("Fading copies of the picture swing behind it, like a motion echo.", "Պատկերի մարող պատճենները ճոճվում են նրա հետևում, ինչպես շարժման արձագանք։", "Гаснущие копии картинки качаются за ней, как эхо движения."),
    params: [num("count", 1, 10, 5), num("distance", 0, 300, 60, "px"), num("speed", 0, 5, 0.8, " /s", 1)],
    frame: function (pic, p, t) {
        var n = Math.max(1, Math.round(p[0])), w = t.s * p[2] * 2 * PI;
        pic.clear();
        for (var i = n; i >= 1; --i)
            pic.original({ x: Math.sin(w - i * 0.35) * p[1] * t.u, opacity: 0.5 * (1 - i / (n + 1)) });
        pic.original({ x: Math.sin(w) * p[1] * t.u });
    }
});

tool({
    id: "popArtFour", folder: ADV, name: T("Pop-art four", "Փոփ-արտ չորս", "Поп-арт четыре"),
    about: T("Four small copies of the picture in bold colours, with a beat that swaps them.", "Պատկերի չորս փոքր պատճեն վառ գույներով, որոնք ռիթմով փոխվում են տեղերով։", "Четыре маленькие копии картинки в ярких цветах, которые меняются в ритм."),
    params: [num("speed", 0, 8, 1, " /s", 1), num("width", 0, 40, 8, "px")],
    frame: function (pic, p, t) {
        var tints = ["#ffff3d8a", "#ff2fd4ff", "#ffffd400", "#ff7bff5a"], beat = step(t, p[0]);
        pic.effect("posterize", [5]);
        pic.store("poster");
        pic.fill("#ff101010", {});
        for (var q = 0; q < 4; ++q) {
            var sx = q % 2 ? 1 : -1, sy = q < 2 ? -1 : 1;
            pic.stored("poster", { scale: 0.5, x: sx * t.w / 4, y: sy * t.h / 4, only: tints[(q + beat) % 4] });
        }
        var b = p[1] * t.u;
        if (b > 0) {
            pic.rect(t.w / 2 - b / 2, 0, b, t.h, { fill: "#ff000000" });
            pic.rect(0, t.h / 2 - b / 2, t.w, b, { fill: "#ff000000" });
            pic.rect(0, 0, t.w, t.h, { stroke: "#ff000000", width: 2 * b });
        }
    }
});

tool({
    id: "waterReflection", folder: ADV, name: T("Water reflection", "Ջրի արտացոլանք", "Отражение в воде"),
    about: T("The lower part of the frame becomes water that reflects the picture with moving ripples.", "Կադրի ստորին մասը դառնում է ջուր, որն արտացոլում է պատկերը շարժվող ալիքներով։", "Нижняя часть кадра становится водой, которая отражает картинку с бегущей рябью."),
    params: [num("height", 10, 70, 35, "pct"), num("amount", 0, 40, 8, "px"), num("dark", 0, 100, 40, "pct")],
    frame: function (pic, p, t) {
        var horizon = t.h * (1 - p[0] / 100), band = Math.max(2, 6 * t.u);
        pic.store("src");
        pic.clear();
        pic.stored("src", { scaleY: -1, oy: horizon - t.h / 2 });
        pic.store("refl");
        pic.clear();
        pic.stored("src", {});
        for (var y = horizon; y < t.h; y += band) {
            var depth = (y - horizon) / Math.max(1, t.h - horizon);
            pic.piece([0, y, t.w, y, t.w, y + band, 0, y + band], { from: "refl", x: Math.sin(y * 0.06 / t.u + t.s * 3) * p[1] * t.u * (0.3 + depth) });
        }
        pic.linear(0, horizon, 0, t.h, [0, rgba(10, 25, 40, 0.3 * p[2] / 100), 1, rgba(10, 25, 40, p[2] / 100)], { mode: "multiply" });
        pic.rect(0, horizon, t.w, t.h - horizon, { fill: rgba(0, 20, 40, 0.5 * p[2] / 100) });
    }
});

tool({
    id: "revolvingDoor", folder: ADV, name: T("Revolving door", "Պտտվող դուռ", "Вращающаяся дверь"),
    about: T("The picture turns in like a door on its middle axis, dark on the far side.", "Պատկերը պտտվում է ներս, ինչպես դուռն իր միջին առանցքի վրա, հեռավոր կողմից մութ։", "Картинка поворачивается, как дверь на средней оси, тёмная с обратной стороны."),
    params: [advLength(1), num("turns", 0.5, 4, 1, "x", 1), pick("direction", T("Across|Up and down", "Հորիզոնական|Ուղղահայաց", "По горизонтали|По вертикали"), 0)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var c = Math.cos((1 - ease.outCubic(e)) * PI * p[1]);
        pic.transform(p[2] > 0.5 ? { scaleY: c } : { scaleX: c });
        if (c < 0) pic.fill("#ff000000", { opacity: 0.6 * -c, mode: "multiply" });
    }
});

tool({
    id: "pageTurn", folder: ADV, name: T("Page turn", "Էջի շրջում", "Перелистывание"),
    about: T("At the end the picture is turned over like a page, with a shadow in the fold.", "Վերջում պատկերը շրջվում է էջի պես՝ ծալքում ստվերով։", "В конце картинка переворачивается, как страница, с тенью на сгибе."),
    params: [advLength(1.2)],
    frame: function (pic, p, t) {
        var k = ease.inOut(1 - leave(t, p[0]));
        if (k <= 0) return;
        var fx = t.w * (1 - k), back = Math.min(fx, t.w - fx);
        pic.clear();
        if (fx > 0) pic.piece([0, 0, fx, 0, fx, t.h, 0, t.h], {});
        if (back > 1) {
            var right = [fx, 0, fx + back, 0, fx + back, t.h, fx, t.h], cx = fx + back / 2;
            pic.piece(right, { scaleX: -1, ox: fx - cx, shade: "#c8f0f0f0" });
            pic.linear(fx - back, 0, fx, 0, [0, "#00000000", 1, "#66000000"], { mode: "multiply" });
        }
    }
});

tool({
    id: "zoomPunch", folder: ADV, name: T("Zoom punch-in", "Կտրուկ մոտեցում", "Резкий наезд"),
    about: T("The picture rushes in with a zoom blur and a flash, then settles sharp.", "Պատկերը ներխուժում է խոշորացման մշուշով և բռնկումով, հետո դառնում պարզ։", "Картинка врывается с размытием наезда и вспышкой и становится резкой."),
    params: [advLength(0.6), num("amount", 0, 100, 60, "pct")],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var k = 1 - ease.outCubic(e), a = p[1] / 100;
        pic.transform({ scale: 1 + k * a * 1.5 });
        pic.effect("radialBlur", [k * p[1], 0, 0, 1]);
        pic.fill("#ffffffff", { opacity: k * 0.6 * a, mode: "screen" });
    }
});

tool({
    id: "liquid", folder: ADV, name: T("Liquid", "Հեղուկ", "Жидкость"),
    about: T("The whole picture flows like it is under moving water.", "Ամբողջ պատկերը հոսում է, կարծես շարժվող ջրի տակ է։", "Вся картинка течёт, будто под движущейся водой."),
    params: [num("amount", 0, 100, 25, "px"), num("size", 10, 400, 120, "px"), num("speed", 0, 5, 1, " /s", 1)],
    frame: function (pic, p, t) {
        var band = Math.max(2, 8 * t.u), wave = Math.max(1, p[1] * t.u);
        pic.clear();
        for (var y = 0; y < t.h; y += band)
            pic.piece([0, y, t.w, y, t.w, y + band + 1, 0, y + band + 1], { x: Math.sin(y / wave * 2 * PI + t.s * p[2] * 2 * PI) * p[0] * t.u, scaleX: 1 + 2 * p[0] * t.u / t.w });
    }
});

tool({
    id: "whirlpoolIn", folder: ADV, name: T("Whirlpool in", "Ջրապտույտից", "Из водоворота"),
    about: T("The picture unwinds out of a whirlpool at the start of the clip.", "Հոլովակի սկզբում պատկերը բացվում է ջրապտույտից։", "В начале клипа картинка раскручивается из водоворота."),
    params: [advLength(1.2), num("turns", 90, 1440, 720, "deg")],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var k = 1 - ease.outCubic(e);
        pic.effect("twirl", [k * p[1], 50, 0, 0]);
        pic.transform({ rotate: k * p[1] * 0.25, scale: 1 - 0.6 * k, opacity: 1 - k * k });
    }
});

tool({
    id: "prism", folder: ADV, name: T("Prism", "Պրիզմա", "Призма"),
    about: T("Red, green and blue copies of the picture drift apart and back like light through a prism.", "Պատկերի կարմիր, կանաչ և կապույտ պատճենները հեռանում ու մոտենում են, ինչպես լույսը պրիզմայում։", "Красная, зелёная и синяя копии картинки расходятся и сходятся, как свет в призме."),
    params: [num("distance", 0, 100, 18, "px"), num("speed", 0, 5, 0.7, " /s", 1), num("angle", 0, 360, 0, "deg")],
    frame: function (pic, p, t) {
        var d = p[0] * t.u * (0.5 + 0.5 * Math.sin(t.s * p[1] * 2 * PI)), a = p[2] * PI / 180, dx = Math.cos(a) * d, dy = Math.sin(a) * d;
        pic.store("p");
        pic.clear();
        pic.stored("p", { x: -dx, y: -dy, only: "#ffff0000", mode: "add" });
        pic.stored("p", { only: "#ff00ff00", mode: "add" });
        pic.stored("p", { x: dx, y: dy, only: "#ff0000ff", mode: "add" });
    }
});

var __GLYPHS = "01アイウエオカキクケコサシスセソタチツテトナニヌネノ23456789";

tool({
    id: "matrixRain", folder: ADV, name: T("Code rain", "Կոդի անձրև", "Дождь из кода"),
    about: T("Columns of glowing characters fall over the picture.", "Շողացող նշանների սյուները թափվում են պատկերի վրա։", "Столбцы светящихся символов падают по картинке."),
    params: [num("count", 5, 120, 40), num("speed", 1, 20, 6, " /s"), colourSetting(3), num("dark", 0, 100, 50, "pct")],
    frame: function (pic, p, t) {
        var n = Math.max(1, Math.round(p[0])), cw = t.w / n, size = Math.min(cw * 0.9, 36 * t.u), rgb = __rgbOf(colourOf(p[2]));
        pic.fill("#ff000000", { opacity: p[3] / 100 });
        for (var i = 0; i < n; ++i) {
            var speed = (0.6 + 0.8 * rnd(t.seed, i)) * p[1], trail = 6 + Math.floor(6 * rnd(t.seed + 1, i));
            var head = Math.floor(t.s * speed + rnd(t.seed + 2, i) * 40) % Math.ceil(t.h / size + trail);
            for (var k = 0; k < trail; ++k) {
                var row = head - k;
                if (row < 0 || row * size > t.h) continue;
                var g = __GLYPHS.charAt(Math.floor(rnd(t.seed + 3 + step(t, 8), i * 131 + row) * __GLYPHS.length));
                pic.text(g, (i + 0.5) * cw, row * size, { size: size, font: "Monospace", fill: k === 0 ? "#ffeaffea" : rgba(rgb[0], rgb[1], rgb[2], 1 - k / trail) });
            }
        }
    }
});

tool({
    id: "fireworks", folder: ADV, name: T("Fireworks", "Հրավառություն", "Фейерверк"),
    about: T("Rockets rise and burst into falling, fading sparks over the picture.", "Հրթիռները բարձրանում են և պայթում ընկնող, մարող կայծերի պատկերի վրա։", "Ракеты взлетают и рассыпаются падающими гаснущими искрами над картинкой."),
    params: [num("count", 1, 12, 4, " /s", 1), num("size", 20, 600, 220, "px"), num("glow", 0, 60, 14, "px")],
    frame: function (pic, p, t) {
        var rate = Math.max(0.1, p[0]), last = Math.floor(t.s * rate), u = t.u;
        for (var j = last; j >= 0 && j > last - Math.ceil(3 * rate); --j) {
            var born = j / rate, age = t.s - born, rise = 0.7;
            var x = (0.15 + 0.7 * rnd(t.seed, j)) * t.w, top = (0.15 + 0.35 * rnd(t.seed + 1, j)) * t.h;
            var c = __rgbOf(colourOf(Math.floor(rnd(t.seed + 2, j) * 8)));
            if (age < rise) {
                var y = lerp(t.h, top, ease.outQuad(age / rise));
                pic.line(x, y, x, y + 30 * u, { stroke: "#ccffeecc", width: 2 * u });
                continue;
            }
            var b = (age - rise) / 2;
            if (b >= 1) continue;
            var r = p[1] * u * ease.outCubic(b), fade = 1 - b;
            if (p[2] > 0 && b < 0.3) pic.circle(x, top, r * 0.6, { fill: rgba(c[0], c[1], c[2], 0.25 * (1 - b / 0.3)), glow: p[2] * u });
            for (var k = 0; k < 28; ++k) {
                var a = k / 28 * 2 * PI + rnd(t.seed + 3, j), rr = r * (0.7 + 0.3 * rnd(t.seed + 4, j * 31 + k));
                pic.circle(x + Math.cos(a) * rr, top + Math.sin(a) * rr + b * b * 120 * u, 2.5 * u * fade + 0.5, { fill: rgba(c[0], c[1], c[2], fade) });
            }
        }
    }
});
