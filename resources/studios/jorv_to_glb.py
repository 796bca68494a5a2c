# Run by Blender in the background: exports the open scene as a .glb studio,
# first baking the light into the surfaces when "bake" is given.
import os
import sys
import time
import tempfile

import bpy

args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
output = args[0]
bake = "bake" in args[1:]


def say(*words):
    print(" ".join(str(w) for w in words), flush=True)


scene = bpy.context.scene
scene.render.engine = "CYCLES"
scene.cycles.samples = int(os.environ.get("JORV_BAKE_SAMPLES", "96"))

try:
    prefs = bpy.context.preferences.addons["cycles"].preferences
    for kind in ("OPTIX", "CUDA", "HIP", "ONEAPI"):
        try:
            prefs.compute_device_type = kind
            prefs.get_devices()
        except Exception:
            continue
        if any(d.type == kind for d in prefs.devices):
            for d in prefs.devices:
                d.use = True
            scene.cycles.device = "GPU"
            say("GPU", kind)
            break
except Exception:
    pass

bs = scene.render.bake
bs.use_pass_direct = True
bs.use_pass_indirect = True
bs.use_pass_diffuse = True
bs.use_pass_emit = True
bs.use_pass_transmission = True
bs.use_pass_glossy = False
bs.margin = 8

meshes = [o for o in scene.objects if o.type == "MESH" and not o.name.startswith("JORV_Screen")]
targets = meshes if bake else []
say("STEPS", len(targets))
courts = [o for o in scene.objects if o.name.startswith("JORV_Court_")]
folder = os.path.join(tempfile.gettempdir(), "jorv_bake", "baked")
os.makedirs(folder, exist_ok=True)


def show_court(chosen):
    for c in courts:
        c.hide_render = c is not chosen


def texture_size(obj):
    area = sum(p.area for p in obj.data.polygons) * max(obj.scale)
    if area > 150:
        return 4096
    if area > 30:
        return 2048
    if area > 3:
        return 1024
    return 512


def principled(material):
    if material and material.use_nodes:
        for node in material.node_tree.nodes:
            if node.type == "BSDF_PRINCIPLED":
                return node
    return None


for obj in targets:
    started = time.time()
    if courts:
        show_court(obj if obj in courts else courts[0])
    size = texture_size(obj)
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=1.15, island_margin=0.02)
    bpy.ops.object.mode_set(mode="OBJECT")
    image = bpy.data.images.new("bake_" + obj.name, size, size)
    image.generated_color = (0, 0, 0, 1)
    kept = []
    for slot in obj.material_slots:
        node = principled(slot.material)
        kept.append((node.inputs["Roughness"].default_value, node.inputs["Metallic"].default_value)
                    if node else (0.6, 0.0))
    if not obj.material_slots:
        obj.data.materials.append(None)
        kept.append((0.6, 0.0))
    for slot in obj.material_slots:
        if slot.material is None:
            slot.material = bpy.data.materials.new("plain_" + obj.name)
            slot.material.use_nodes = True
        slot.material = slot.material.copy()
        tex = slot.material.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = image
        slot.material.node_tree.nodes.active = tex
    try:
        bpy.ops.object.bake(type="COMBINED")
    except Exception as error:
        say("SKIPPED", obj.name, str(error).replace("\n", " "))
        continue
    image.filepath_raw = os.path.join(folder, image.name + ".png")
    image.file_format = "PNG"
    image.save()
    for i, slot in enumerate(obj.material_slots):
        baked = bpy.data.materials.new("baked_" + obj.name)
        baked.use_nodes = True
        nodes = baked.node_tree.nodes
        bsdf = principled(baked)
        bsdf.inputs["Base Color"].default_value = (0, 0, 0, 1)
        bsdf.inputs["Roughness"].default_value = kept[i][0] if i < len(kept) else 0.6
        bsdf.inputs["Metallic"].default_value = 0.0
        tex = nodes.new("ShaderNodeTexImage")
        tex.image = image
        emission = bsdf.inputs.get("Emission Color") or bsdf.inputs.get("Emission")
        baked.node_tree.links.new(tex.outputs["Color"], emission)
        bsdf.inputs["Emission Strength"].default_value = 1.0
        slot.material = baked
    say("BAKED", obj.name, size, round(time.time() - started, 1))

for c in courts:
    c.hide_render = False

options = dict(filepath=output, export_format="GLB", export_cameras=True, export_lights=True,
               export_extras=True, export_image_format="JPEG", export_apply=True, export_yup=True)
try:
    bpy.ops.export_scene.gltf(export_import_convert_lighting_mode="RAW", **options)
except TypeError:
    bpy.ops.export_scene.gltf(**options)
say("EXPORTED", output)
