package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import haxe.io.Bytes;

/**
 * Reads an inflated scene stream: the header, then records of a UI16 code
 * and a body whose size the code decides, up to the end record. The
 * geometry resources come back unbuilt: KSceneDescription.BuildResource
 * builds their meshes from what their records said. A record
 * carries no length of its own, so a code this reader does not know ends
 * the reading with an error rather than a guess.
 *
 * Independent of the player: it runs wherever haxe.io.Bytes does.
 */
class KSceneStreamReader {
	public static inline var RECORD_END = 0;
	public static inline var RECORD_AMBIENT = 1;
	public static inline var RECORD_STATIC_VIEW = 5;
	public static inline var RECORD_CAMERA = 6;
	public static inline var RECORD_MAIN_CAMERA = 7;
	public static inline var RECORD_CAMERA_USER_INPUT = 8;
	public static inline var RECORD_PRESENTATION_CAMERA = 9;

	/** Bytes of one key of a keyframe track. */
	public static inline var TRACK_KEY_SIZE = 54;

	/** Why the last Read failed; null after a success. */
	public var error(default, null):String = null;

	public function new() {}

	/** The scene of `bytes`, or null (see `error`) when they are not a whole, valid stream. */
	public function Read(bytes:Bytes):KSceneDescription {
		error = null;
		var reader = new KByteReader(bytes);
		var code = -1;
		var at = 0;
		try {
			var scene = new KSceneDescription(ReadHeader(reader));
			var camera:KCameraInfo = null;
			var resource:KGeometryResource = null;
			while (true) {
				at = reader.position;
				code = reader.ReadU16();
				switch (code) {
					case RECORD_END:
						return scene;
					case RECORD_AMBIENT:
						scene.ambient = reader.ReadI32() & 0xFFFFFF;
					case RECORD_STATIC_VIEW:
						scene.staticView = ReadStaticView(reader);
						scene.mainCameraId = -1;
					case RECORD_CAMERA:
						camera = ReadCamera(reader);
						scene.cameras.push(camera);
					case RECORD_MAIN_CAMERA:
						scene.mainCameraId = reader.ReadU32();
						scene.staticView = null;
					case RECORD_CAMERA_USER_INPUT:
						// Minimum, maximum and multiplier of three mouse controls.
						if (camera == null)
							throw new KStreamError('record $code at byte $at belongs to no camera');
						reader.Skip(9 * 4);
						camera.hasUserInput = true;
					case RECORD_PRESENTATION_CAMERA:
						// Initial rotation and the moving and scaling switches.
						if (camera == null)
							throw new KStreamError('record $code at byte $at belongs to no camera');
						reader.Skip(3 * 4 + 1);
						camera.hasPresentationOptions = true;
					case _ if (KGeometryRecords.StartsResource(code)):
						resource = KGeometryRecords.ReadResource(code, reader);
						scene.AddResource(resource);
					case _ if (KGeometryRecords.AttachesToResource(code)):
						if (resource == null)
							throw new KStreamError('record $code at byte $at belongs to no resource');
						scene.AddStep(KGeometryRecords.ReadAttached(code, reader, resource));
					default:
						throw new KStreamError('unknown record code $code at byte $at');
				}
				scene.recordCount++;
			}
		} catch (e:KStreamError) {
			error = code < 0 ? 'header: ${e.message}' : 'record $code at byte $at: ${e.message}';
		}
		return null;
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

	static function ReadCamera(reader:KByteReader):KCameraInfo {
		var c = new KCameraInfo();
		c.type = reader.ReadU8();
		c.fieldOfView = reader.ReadFloat();
		c.id = reader.ReadU32();
		c.positionKeys = SkipTrack(reader);
		c.targetKeys = SkipTrack(reader);
		c.rotationKeys = SkipTrack(reader);
		return c;
	}

	/** Passes over a keyframe track; returns its key count. */
	static function SkipTrack(reader:KByteReader):Int {
		var keys = reader.ReadCount(TRACK_KEY_SIZE, "key");
		reader.Skip(keys * TRACK_KEY_SIZE);
		return keys;
	}
}
