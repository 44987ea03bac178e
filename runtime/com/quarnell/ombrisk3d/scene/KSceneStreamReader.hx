package com.quarnell.ombrisk3d.scene;

import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.geometry.KClickEvent;
import com.quarnell.ombrisk3d.geometry.KGeometryGroup;
import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KMouseOverEvent;
import com.quarnell.ombrisk3d.geometry.KTransformNode;
import com.quarnell.ombrisk3d.light.KLight;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import com.quarnell.ombrisk3d.spline.KBezierControlPoint;
import com.quarnell.ombrisk3d.spline.KBezierSpline;
import com.quarnell.ombrisk3d.texture.KTexture;
import haxe.io.Bytes;

/**
 * Reads an inflated scene stream into a KScene: the header, then records of
 * a UI16 code and a body whose size the code decides, up to the end record.
 *
 * A record that starts an object (a material, resource, group, instance,
 * camera, light or texture) makes it; the records that attach to an object
 * apply to the last one of their kind. Ids are linked once the whole stream
 * is read (KScene.Resolve), so an id may name an object that comes later or
 * never. The geometry resources come back unbuilt: KScene.BuildResource
 * builds their meshes from what their records said.
 *
 * The stream is outside input: every count is checked against the bytes
 * left before anything is read or made for it. A record carries no length
 * of its own, so a code this reader does not know ends the reading with an
 * error rather than a guess, and so does a record that attaches to no
 * object.
 *
 * Independent of the player: it runs wherever haxe.io.Bytes does.
 */
class KSceneStreamReader {
	/** Bytes of one key of a keyframe track. */
	public static inline var TRACK_KEY_SIZE = 54;

	/** Why the last Read failed; null after a success. */
	public var error(default, null):String = null;

	var m_reader:KByteReader;
	var m_scene:KScene;
	var m_at:Int;
	var m_material:KMaterial;
	var m_resource:KGeometryResource;
	var m_group:KGeometryGroup;
	var m_instance:KGeometryInstance;
	var m_camera:KCamera;

	public function new() {}

	/** The scene of `bytes`, resolved, or null (see `error`) when they are not a whole, valid stream. */
	public function Read(bytes:Bytes):KScene {
		error = null;
		m_reader = new KByteReader(bytes);
		m_material = null;
		m_resource = null;
		m_group = null;
		m_instance = null;
		m_camera = null;
		var code = -1;
		m_at = 0;
		try {
			m_scene = new KScene(ReadHeader(m_reader));
			while (true) {
				m_at = m_reader.position;
				code = m_reader.ReadU16();
				if (code == RECORD_END)
					break;
				ReadRecord(code);
				m_scene.CountRecord(code);
			}
		} catch (e:KStreamError) {
			error = code < 0 ? 'header: ${e.message}' : 'record $code at byte $m_at: ${e.message}';
			m_scene = null;
			return null;
		}
		var scene = m_scene;
		m_scene = null;
		scene.Resolve();
		return scene;
	}

	function ReadRecord(code:Int):Void {
		var r = m_reader;
		var s = m_scene;
		switch (code) {
			case RECORD_AMBIENT:
				s.ambient = ReadColourWord();
			case RECORD_MATERIAL:
				m_material = ReadMaterial();
				s.materials.push(m_material);
			case RECORD_MATERIAL_LINES:
				var m = Owner(m_material, code, "material");
				m.linesColour = ReadRGB();
				m.linesThickness = r.ReadFloat();
				m.shakingLinesRange = r.ReadFloat();
			case RECORD_CARTOON_SHADER:
				var m = Owner(m_material, code, "material");
				m.hasCartoonShader = true;
				m.cartoonLevels = r.ReadU8();
				m.cartoonLineColour = ReadRGB();
				m.cartoonLineThickness = r.ReadFloat();
			case RECORD_SURFACE_POINTS:
				var m = Owner(m_material, code, "material");
				m.hasPoints = true;
				m.pointsFlags = r.ReadU8();
				m.pointsColour = ReadRGB();
				m.pointsSize = r.ReadFloat();
			case RECORD_MATERIAL_TEXTURE:
				var m = Owner(m_material, code, "material");
				m.textureId = r.ReadU32();
				m.textureFlags = r.ReadU8();
			case RECORD_TEXTURE:
				var alpha = r.ReadU8() != 0;
				var id = r.ReadU32();
				var image = r.ReadBytes(r.ReadCount(1, "image length"));
				s.textures.push(new KTexture(id, alpha, image));
			case RECORD_GROUP:
				m_group = new KGeometryGroup();
				m_group.id = r.ReadU32();
				m_group.groupId = r.ReadU32();
				ReadTransform(m_group);
				s.groups.push(m_group);
			case RECORD_GROUP_PIVOT:
				ReadPoint(Owner(m_group, code, "group").pivot);
			case RECORD_INSTANCE:
				m_instance = new KGeometryInstance();
				m_instance.id = r.ReadU32();
				m_instance.resourceId = r.ReadU32();
				m_instance.groupId = r.ReadU32();
				m_instance.flags = r.ReadU8();
				ReadTransform(m_instance);
				s.instances.push(m_instance);
			case RECORD_INSTANCE_PIVOT:
				ReadPoint(Owner(m_instance, code, "instance").pivot);
			case RECORD_LINK_CLICK:
				var i = Owner(m_instance, code, "instance");
				var click = new KClickEvent(KClickEvent.NAVIGATE_TO_URL);
				var url = r.ReadBytes(r.ReadU16());
				var text = new StringBuf();
				for (k in 0...url.length)
					text.addChar(url.get(k));
				click.url = text.toString();
				click.linkTarget = r.ReadI32();
				i.click = click;
			case RECORD_PHOTO_TARGET_CLICK:
				var i = Owner(m_instance, code, "instance");
				var click = new KClickEvent(KClickEvent.PHOTO_TARGET);
				click.transition = r.ReadU32();
				click.cameraId = r.ReadU32();
				i.click = click;
			case RECORD_MOUSE_OVER_COLOR | RECORD_MOUSE_OVER_LINES_COLOR | RECORD_MOUSE_OVER_MOVE | RECORD_MOUSE_OVER_ROTATE | RECORD_MOUSE_OVER_SCALE:
				var i = Owner(m_instance, code, "instance");
				var event = new KMouseOverEvent(code);
				event.transition = r.ReadU32();
				event.tween = r.ReadU8();
				ReadPoint(event.tweenParameters);
				if (code == RECORD_MOUSE_OVER_COLOR || code == RECORD_MOUSE_OVER_LINES_COLOR)
					event.colour = ReadRGB();
				else
					ReadPoint(event.vector);
				i.mouseOver = event;
			case RECORD_MOUSE_OVER_SWITCH:
				var i = Owner(m_instance, code, "instance");
				var event = new KMouseOverEvent(code);
				event.mode = r.ReadU8();
				i.mouseOver = event;
			case RECORD_MOUSE_OVER_PAUSE:
				Owner(m_instance, code, "instance").mouseOver = new KMouseOverEvent(code);
			case RECORD_CAMERA:
				m_camera = new KCamera();
				m_camera.type = r.ReadU8();
				m_camera.fieldOfView = r.ReadFloat();
				m_camera.id = r.ReadU32();
				ReadTrack(m_camera.positionSpline);
				ReadTrack(m_camera.targetSpline);
				ReadTrack(m_camera.rotationSpline);
				s.cameras.push(m_camera);
			case RECORD_CAMERA_MOUSE_INPUT:
				var c = Owner(m_camera, code, "camera");
				c.userInput = [for (k in 0...9) r.ReadFloat()];
			case RECORD_PRESENTATION_CAMERA:
				var c = Owner(m_camera, code, "camera");
				c.presentationRotation = [0.0, 0.0, 0.0];
				ReadPoint(c.presentationRotation);
				c.presentationFlags = r.ReadU8();
			case RECORD_MAIN_CAMERA:
				s.mainCameraId = r.ReadU32();
				s.staticView = null;
			case RECORD_STATIC_VIEW:
				s.staticView = ReadStaticView(r);
				s.mainCameraId = -1;
			case RECORD_LIGHT:
				var l = new KLight();
				l.type = r.ReadU8();
				l.colour = ReadRGB();
				l.id = r.ReadU32();
				ReadTrack(l.positionSpline);
				ReadTrack(l.rotationSpline);
				s.lights.push(l);
			case _ if (KGeometryRecords.StartsResource(code)):
				m_resource = KGeometryRecords.ReadResource(code, r);
				s.AddResource(m_resource);
			case _ if (KGeometryRecords.AttachesToResource(code)):
				s.AddStep(KGeometryRecords.ReadAttached(code, r, Owner(m_resource, code, "resource")));
			default:
				throw new KStreamError('unknown record code $code at byte $m_at');
		}
	}

	/** The object a record attaches to: the last one of its kind, which must exist. */
	function Owner<T>(owner:T, code:Int, kind:String):T {
		if (owner == null)
			throw new KStreamError('record $code at byte $m_at belongs to no $kind');
		return owner;
	}

	function ReadMaterial():KMaterial {
		var r = m_reader;
		var m = new KMaterial();
		m.id = r.ReadU32();
		m.fillColour = ReadRGB();
		m.opacity = r.ReadFloat();
		m.specularColour = ReadRGB();
		m.flags = r.ReadU8();
		m.blending = r.ReadU8();
		m.fillShader = r.ReadU8();
		m.shading = r.ReadU8();
		m.selfIllumination = r.ReadFloat();
		m.shininess = r.ReadFloat();
		return m;
	}

	/** The base position, rotation and scale, then the position, rotation and scale tracks. */
	function ReadTransform(node:KTransformNode):Void {
		ReadPoint(node.basePosition);
		ReadPoint(node.baseRotation);
		ReadPoint(node.baseScale);
		ReadTrack(node.positionSpline);
		ReadTrack(node.rotationSpline);
		ReadTrack(node.scaleSpline);
	}

	/** A track block: the key count, then every key. */
	function ReadTrack(track:KBezierSpline):Void {
		var r = m_reader;
		var count = r.ReadCount(TRACK_KEY_SIZE, "key count");
		for (k in 0...count) {
			var key = new KBezierControlPoint();
			key.frame = r.ReadI32();
			ReadPoint(key.value);
			ReadPoint(key.inTangent);
			ReadPoint(key.outTangent);
			key.interpolation = r.ReadU8();
			key.easing = r.ReadU8();
			key.easingParam1 = r.ReadFloat();
			key.easingParam2 = r.ReadFloat();
			key.easingParam3 = r.ReadFloat();
			track.AddKey(key);
		}
	}

	function ReadPoint(into:Array<Float>):Void {
		for (k in 0...3)
			into[k] = m_reader.ReadFloat();
	}

	/** Three bytes red, green, blue as 0xRRGGBB. */
	function ReadRGB():Int {
		var red = m_reader.ReadU8();
		var green = m_reader.ReadU8();
		return (red << 16) | (green << 8) | m_reader.ReadU8();
	}

	/** A colour word 0x00RRGGBB; the high byte is dropped. */
	function ReadColourWord():Int {
		return m_reader.ReadI32() & 0xFFFFFF;
	}

	static function ReadHeader(reader:KByteReader):KSceneHeader {
		var h = new KSceneHeader();
		h.width = reader.ReadU16();
		h.height = reader.ReadU16();
		h.offsetX = reader.ReadU16();
		h.offsetY = reader.ReadU16();
		h.framesPerSecond = reader.ReadU16();
		h.totalFrames = reader.ReadU32();
		h.nearZ = reader.ReadFloat();
		h.farZ = reader.ReadFloat();
		h.antialiasing = reader.ReadU8();
		h.flags = reader.ReadI32();
		h.background = reader.ReadI32() & 0xFFFFFF;
		return h;
	}

	static function ReadStaticView(reader:KByteReader):KStaticView {
		var v = new KStaticView();
		v.perspective = reader.ReadU8() != 0;
		v.rotationX = reader.ReadFloat();
		v.rotationY = reader.ReadFloat();
		v.rotationZ = reader.ReadFloat();
		v.offsetX = reader.ReadFloat();
		v.offsetY = reader.ReadFloat();
		v.offsetZ = reader.ReadFloat();
		v.scale = reader.ReadFloat();
		return v;
	}
}
