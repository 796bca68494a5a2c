// Motion: the whole picture moves, turns or changes size.
function __frac(v) { return v - Math.floor(v); }
function __progress(t) { return clamp(t.s / Math.max(0.001, t.len), 0, 1); }

tool({
    id: "bounce", folder: FOLDER.motion, name: T("Bounce", "Ցատկ", "Прыжки"),
    about: T("The picture jumps up and lands again, over and over.", "Պատկերը ցատկում է վեր և նորից իջնում՝ կրկին ու կրկին։", "Картинка подпрыгивает и приземляется снова и снова."),
    params: [num("height", 0, 600, 80, "px"), num("speed", 0.1, 8, 1.5, "x", 1)],
    frame: function (pic, p, t) { pic.transform({ y: -Math.abs(Math.sin(t.s * PI * p[1])) * p[0] * t.u }); }
});

tool({
    id: "float", folder: FOLDER.motion, name: T("Float", "Լողալ", "Плавание"),
    about: T("The picture drifts gently, as if it floated on water.", "Պատկերը մեղմ օրորվում է, կարծես լողում է ջրի վրա։", "Картинка мягко покачивается, будто плывёт по воде."),
    params: [num("amount", 0, 200, 24, "px"), num("speed", 0.1, 5, 0.6, "x", 1)],
    frame: function (pic, p, t) {
        var a = t.s * p[1] * 2 * PI;
        pic.transform({ x: Math.sin(a * 0.7) * p[0] * 0.5 * t.u, y: Math.sin(a) * p[0] * t.u });
    }
});

tool({
    id: "sway", folder: FOLDER.motion, name: T("Sway", "Օրորում", "Покачивание"),
    about: T("The picture rocks left and right about its middle.", "Պատկերը օրորվում է ձախ ու աջ՝ իր մեջտեղի շուրջ։", "Картинка качается влево и вправо вокруг середины."),
    params: [num("angle", 0, 45, 6, "deg"), num("speed", 0.1, 6, 1, "x", 1)],
    frame: function (pic, p, t) { pic.transform({ rotate: Math.sin(t.s * p[1] * PI) * p[0] }); }
});

tool({
    id: "pendulum", folder: FOLDER.motion, name: T("Pendulum", "Ճոճանակ", "Маятник"),
    about: T("The picture swings from its top edge like a hanging sign and slowly comes to rest.", "Պատկերը ճոճվում է վերին եզրից՝ կախված ցուցանակի պես, և կամաց հանգստանում։", "Картинка качается на верхнем крае, как подвешенная вывеска, и понемногу замирает."),
    params: [num("angle", 0, 60, 20, "deg"), num("speed", 0.2, 4, 1, "x", 1), num("softness", 0, 100, 40, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] * Math.exp(-t.s * p[2] / 100) * Math.cos(t.s * p[1] * PI);
        pic.transform({ rotate: a, oy: -t.h / 2 });
    }
});

tool({
    id: "spin", folder: FOLDER.motion, name: T("Spin", "Պտույտ", "Вращение"),
    about: T("The picture turns round and round.", "Պատկերը պտտվում է շարունակ։", "Картинка вращается без остановки."),
    params: [num("speed", 0, 720, 90, " °/s"), pick("direction", DIRECTIONS, 0)],
    frame: function (pic, p, t) { pic.transform({ rotate: t.s * p[0] * (p[1] > 0.5 ? -1 : 1) }); }
});

tool({
    id: "jelly", folder: FOLDER.motion, name: T("Jelly", "Դոնդող", "Желе"),
    about: T("The picture wobbles like jelly: wider while lower, then taller.", "Պատկերը դողում է դոնդողի պես՝ մերթ լայն ու ցածր, մերթ բարձր։", "Картинка дрожит как желе: то шире и ниже, то выше."),
    params: [num("amount", 0, 50, 8, "pct"), num("speed", 0.2, 8, 2, "x", 1)],
    frame: function (pic, p, t) {
        var k = Math.sin(t.s * p[1] * 2 * PI) * p[0] / 100;
        pic.transform({ scaleX: 1 + k, scaleY: 1 - k, oy: t.h / 2 });
    }
});

tool({
    id: "shake", folder: FOLDER.motion, name: T("Shake", "Ցնցում", "Тряска"),
    about: T("A quick nervous shake, as of a camera held in a running hand.", "Արագ, նյարդային ցնցում, ինչպես վազող մարդու ձեռքի տեսախցիկը։", "Быстрая нервная тряска, как у камеры в руке бегущего человека."),
    params: [num("amount", 0, 100, 12, "px"), num("speed", 1, 30, 14, " /s")],
    frame: function (pic, p, t) {
        var x = t.s * p[1];
        pic.transform({ x: noise(x, t.seed) * p[0] * t.u, y: noise(x, t.seed + 11) * p[0] * t.u, scale: 1 + p[0] * t.u / Math.max(1, t.w) });
    }
});

tool({
    id: "earthquake", folder: FOLDER.motion, name: T("Earthquake", "Երկրաշարժ", "Землетрясение"),
    about: T("A heavy shake that turns and blurs the picture, strongest in the middle of the clip.", "Ուժեղ ցնցում, որ պտտում ու մշուշում է պատկերը, ամենաուժեղը՝ հոլովակի մեջտեղում։", "Сильная тряска, которая поворачивает и размывает картинку, сильнее всего в середине клипа."),
    params: [num("amount", 0, 100, 40, "pct"), num("speed", 4, 30, 18, " /s")],
    frame: function (pic, p, t) {
        var a = p[0] / 100 * Math.sin(PI * __progress(t));
        var x = t.s * p[1];
        if (a <= 0) return;
        pic.transform({ x: noise(x, t.seed) * 60 * a * t.u, y: noise(x, t.seed + 1) * 60 * a * t.u,
                        rotate: noise(x, t.seed + 2) * 4 * a, scale: 1 + 0.1 * a });
        pic.effect("directionalBlur", [noise(x, t.seed + 3) * 180, 30 * a * t.u]);
    }
});

tool({
    id: "heartbeat", folder: FOLDER.motion, name: T("Heartbeat", "Սրտի զարկ", "Сердцебиение"),
    about: T("Two quick beats, then a rest: the picture swells with a heart.", "Երկու արագ զարկ, հետո դադար. պատկերը ուռչում է սրտի հետ։", "Два быстрых удара и пауза: картинка пульсирует, как сердце."),
    params: [num("amount", 0, 40, 8, "pct"), num("speed", 30, 180, 72, T(" beats a minute", " զարկ րոպեում", " ударов в минуту"))],
    frame: function (pic, p, t) {
        var ph = __frac(t.s * p[1] / 60);
        var beat = Math.exp(-Math.pow((ph - 0.08) / 0.05, 2)) + 0.6 * Math.exp(-Math.pow((ph - 0.3) / 0.05, 2));
        pic.transform({ scale: 1 + p[0] / 100 * beat });
    }
});

tool({
    id: "breathe", folder: FOLDER.motion, name: T("Breathe", "Շնչառություն", "Дыхание"),
    about: T("The picture grows and shrinks slowly, like breathing.", "Պատկերը դանդաղ մեծանում ու փոքրանում է, ինչպես շնչառությունը։", "Картинка медленно растёт и уменьшается, как при дыхании."),
    params: [num("amount", 0, 30, 4, "pct"), num("speed", 0.05, 2, 0.25, "x", 2)],
    frame: function (pic, p, t) { pic.transform({ scale: 1 + p[0] / 100 * 0.5 * (1 - Math.cos(t.s * p[1] * 2 * PI)) }); }
});

tool({
    id: "slowZoomIn", folder: FOLDER.motion, name: T("Slow zoom in", "Դանդաղ մոտեցում", "Медленное приближение"),
    about: T("The picture comes closer over the whole clip, as on a still photograph in a documentary.", "Պատկերը մոտենում է ամբողջ հոլովակի ընթացքում, ինչպես լուսանկարը վավերագրական ֆիլմում։", "Картинка приближается весь клип, как фотография в документальном фильме."),
    params: [num("amount", 0, 100, 15, "pct")],
    frame: function (pic, p, t) { pic.transform({ scale: 1 + p[0] / 100 * __progress(t) }); }
});

tool({
    id: "slowZoomOut", folder: FOLDER.motion, name: T("Slow zoom out", "Դանդաղ հեռացում", "Медленное отдаление"),
    about: T("The picture starts close and draws back over the whole clip.", "Պատկերը սկսվում է մոտից և ամբողջ հոլովակի ընթացքում հեռանում։", "Картинка начинается крупно и отдаляется весь клип."),
    params: [num("amount", 0, 100, 15, "pct")],
    frame: function (pic, p, t) { pic.transform({ scale: 1 + p[0] / 100 * (1 - __progress(t)) }); }
});

function __pan(pic, p, t, dir) {
    var s = 1 + p[0] / 100;
    pic.transform({ scale: s, x: dir * lerp(-1, 1, __progress(t)) * t.w * (s - 1) / 2 });
}

tool({
    id: "panLeft", folder: FOLDER.motion, name: T("Slow pan left", "Դանդաղ սահք ձախ", "Медленная панорама влево"),
    about: T("A little closer, the picture glides to the left over the whole clip.", "Մի փոքր մոտեցված պատկերը ամբողջ հոլովակի ընթացքում սահում է ձախ։", "Чуть приближенная картинка весь клип плывёт влево."),
    params: [num("amount", 0, 50, 10, "pct")],
    frame: function (pic, p, t) { __pan(pic, p, t, -1); }
});

tool({
    id: "panRight", folder: FOLDER.motion, name: T("Slow pan right", "Դանդաղ սահք աջ", "Медленная панорама вправо"),
    about: T("A little closer, the picture glides to the right over the whole clip.", "Մի փոքր մոտեցված պատկերը ամբողջ հոլովակի ընթացքում սահում է աջ։", "Чуть приближенная картинка весь клип плывёт вправо."),
    params: [num("amount", 0, 50, 10, "pct")],
    frame: function (pic, p, t) { __pan(pic, p, t, 1); }
});

tool({
    id: "drift", folder: FOLDER.motion, name: T("Drift", "Սահք", "Дрейф"),
    about: T("The picture comes closer and slides across at once, from one corner towards the other.", "Պատկերը միաժամանակ մոտենում է և սահում մի անկյունից մյուսը։", "Картинка одновременно приближается и скользит от одного угла к другому."),
    params: [num("amount", 0, 50, 12, "pct"), num("angle", 0, 360, 30, "deg")],
    frame: function (pic, p, t) {
        var k = __progress(t), a = p[1] * PI / 180, s = 1 + p[0] / 100 * (0.5 + 0.5 * k);
        var d = lerp(-1, 1, k) * (s - 1) / 2;
        pic.transform({ scale: s, x: Math.cos(a) * d * t.w, y: Math.sin(a) * d * t.h });
    }
});

tool({
    id: "circlePath", folder: FOLDER.motion, name: T("Circle path", "Շրջանաձև ուղի", "Движение по кругу"),
    about: T("The picture moves round a small circle without turning.", "Պատկերը շարժվում է փոքր շրջանով՝ առանց պտտվելու։", "Картинка движется по маленькому кругу, не поворачиваясь."),
    params: [num("distance", 0, 400, 40, "px"), num("speed", 0.05, 4, 0.5, "x", 2), pick("direction", DIRECTIONS, 0)],
    frame: function (pic, p, t) {
        var a = t.s * p[1] * 2 * PI * (p[2] > 0.5 ? -1 : 1);
        pic.transform({ x: Math.cos(a) * p[0] * t.u, y: Math.sin(a) * p[0] * t.u });
    }
});

tool({
    id: "cardFlip", folder: FOLDER.motion, name: T("Card flip", "Քարտի շրջում", "Переворот карты"),
    about: T("The picture turns over and back like a playing card.", "Պատկերը շրջվում է առաջ ու հետ, ինչպես խաղաքարտը։", "Картинка переворачивается туда и обратно, как игральная карта."),
    params: [num("speed", 0.05, 3, 0.5, "x", 2)],
    frame: function (pic, p, t) {
        var c = Math.cos(t.s * p[0] * 2 * PI);
        pic.transform({ scaleX: c, scaleY: 1 - 0.06 * (1 - Math.abs(c)) });
        if (c < 0) pic.fill("#ff000000", { opacity: 0.25 * -c, mode: "multiply" });
    }
});

tool({
    id: "squash", folder: FOLDER.motion, name: T("Squash and stretch", "Սեղմում և ձգում", "Сжатие и растяжение"),
    about: T("A cartoon bounce: the picture stretches as it flies and squashes as it lands.", "Մուլտֆիլմային ցատկ. պատկերը թռչելիս ձգվում է, վայրէջքին՝ սեղմվում։", "Мультяшный прыжок: в полёте картинка вытягивается, при приземлении сплющивается."),
    params: [num("height", 0, 500, 90, "px"), num("speed", 0.2, 4, 1.2, "x", 1), num("amount", 0, 40, 14, "pct")],
    frame: function (pic, p, t) {
        var ph = __frac(t.s * p[1]), k = p[2] / 100;
        var lift = 4 * ph * (1 - ph), pace = Math.abs(1 - 2 * ph);
        var contact = Math.max(0, 1 - Math.min(ph, 1 - ph) / 0.08);
        var sy = 1 + k * (0.6 * pace * (1 - contact) - 1.4 * contact);
        pic.transform({ y: -lift * p[0] * t.u, scaleY: sy, scaleX: 1 / Math.max(0.2, sy), oy: t.h / 2 });
    }
});

tool({
    id: "glitchJump", folder: FOLDER.motion, name: T("Glitch jump", "Խափանման ցատկ", "Сбой-скачок"),
    about: T("Now and then the picture jumps aside and splits into colours, as on a broken signal.", "Մերթ ընդ մերթ պատկերը ցատկում է կողք և բաժանվում գույների, ինչպես խափանված ազդանշանում։", "Время от времени картинка отскакивает вбок и распадается на цвета, как при сбое сигнала."),
    params: [num("amount", 0, 100, 40, "pct"), num("speed", 0.5, 12, 3, " /s", 1)],
    frame: function (pic, p, t) {
        var i = step(t, p[1] * 4), a = p[0] / 100;
        if (rnd(t.seed, i) > 0.3 || a <= 0) return;
        var dx = (rnd(t.seed + 1, i) - 0.5) * t.w * 0.15 * a, off = (4 + 14 * rnd(t.seed + 2, i)) * a * t.u;
        pic.store("g");
        pic.clear();
        pic.stored("g", { x: dx - off, only: "#ffff0000", mode: "add" });
        pic.stored("g", { x: dx, only: "#ff00ff00", mode: "add" });
        pic.stored("g", { x: dx + off, only: "#ff0000ff", mode: "add" });
    }
});

tool({
    id: "tilt3d", folder: FOLDER.motion, name: T("Gentle 3D tilt", "Մեղմ 3D թեքում", "Лёгкий 3D-наклон"),
    about: T("The picture leans one way and the other as if it turned in depth.", "Պատկերը թեքվում է մերթ մի կողմ, մերթ մյուս, կարծես պտտվում է խորության մեջ։", "Картинка наклоняется то в одну, то в другую сторону, будто поворачивается в глубину."),
    params: [num("angle", 0, 30, 8, "deg"), num("speed", 0.05, 3, 0.4, "x", 2)],
    frame: function (pic, p, t) {
        var a = Math.sin(t.s * p[1] * 2 * PI) * p[0] * PI / 180;
        var d = Math.sin(a) * 0.5, sx = Math.cos(a), w = t.w, h = t.h;
        var x0 = w * (1 - sx) / 2, x1 = w - x0;
        pic.clear();
        pic.quad([0, 0, w, 0, w, h, 0, h], [x0, h * d / 2, x1, -h * d / 2, x1, h + h * d / 2, x0, h - h * d / 2], {});
    }
});
