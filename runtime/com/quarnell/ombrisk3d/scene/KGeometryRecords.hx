package com.quarnell.ombrisk3d.scene;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometryResourceArray;
import com.quarnell.ombrisk3d.geometry.KShapePoint;
import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;

/**
 * The records of the scene stream that make the geometry resources: the
 * resource and resource array records that start one, and the records that
 * attach to the current resource (smooth angle, material, and the creator
 * records, whose fields go to the creator method of the same name).
 */
class KGeometryRecords {
	/** Bytes of an element of a resource array record. */
	public static inline var ARRAY_ELEMENT_SIZE = 16;

	/** Vertex counts up to this one index their faces with 16 bits in a mesh record, larger ones with 32. */
	public static inline var SHORT_INDEX_LIMIT = 65535;

	/** Bits of a face's flags in a mesh record: the three edge bits, and the smooth face. */
	public static inline var MESH_FACE_EDGES = 7;
	public static inline var MESH_FACE_SMOOTH = 8;

	/** Point tags of the contour records: bit 0 a repeat of an earlier point, bit 1 a smooth point. */
	public static inline var POINT_REPEAT = 1;
	public static inline var POINT_SMOOTH = 2;

	/** Whether a record of this code starts a resource. */
	public static function StartsResource(code:Int):Bool {
		return code == RECORD_RESOURCE || code == RECORD_RESOURCE_ARRAY;
	}

	/** Whether a record of this code attaches to the current resource. */
	public static function AttachesToResource(code:Int):Bool {
		return code == RECORD_SMOOTH_ANGLE || code == RECORD_RESOURCE_MATERIAL || code == RECORD_MESH || KSceneRecordCodes.IsCreator(code);
	}

	/** Reads the body of a resource (3) or resource array (37) record. */
	public static function ReadResource(code:Int, reader:KByteReader):KGeometryResource {
		var id = reader.ReadU32();
		if (code == RECORD_RESOURCE)
			return new KGeometryResource(id);
		var array = new KGeometryResourceArray(id);
		var count = reader.ReadU16();
		if (count * ARRAY_ELEMENT_SIZE > reader.remaining)
			throw new KStreamError('element count $count exceeds the ${reader.remaining} bytes left');
		for (i in 0...count)
			array.AddGeometryResourceArrayElement(reader.ReadU32(), reader.ReadFloat(), reader.ReadFloat(), reader.ReadFloat());
		return array;
	}

	/**
	 * Reads the body of a record that attaches to the resource and returns
	 * what it does to the resource, to run when the mesh is built: false
	 * (see the resource's `error`) when a creator cannot build its mesh.
	 */
	public static function ReadAttached(code:Int, reader:KByteReader, r:KGeometryResource):Void->Bool {
		switch (code) {
			case RECORD_SMOOTH_ANGLE:
				var cosine = reader.ReadFloat();
				return () -> {
					r.SetSmoothAngle(cosine);
					return true;
				};
			case RECORD_RESOURCE_MATERIAL:
				var material = reader.ReadI32();
				var flags = reader.ReadU8();
				var range = reader.ReadFloat();
				return () -> {
					r.SetMaterialParameters(material, flags, range);
					return true;
				};
			case RECORD_MESH:
				var mesh = ReadMesh(reader);
				return () -> r.CreateGeometryFromMesh(mesh.vertexCount, mesh.positions, mesh.faceCount, mesh.corners, mesh.faceFlags, mesh.uvs);
			case RECORD_TORUS:
				var radius1 = reader.ReadFloat();
				var radius2 = reader.ReadFloat();
				var sides2 = reader.ReadU16();
				var sides1 = reader.ReadU16();
				var lines = reader.ReadU8();
				return () -> r.CreateTorus(radius1, radius2, sides2, sides1, lines);
			case RECORD_TILED_TORUS:
				var radius1 = reader.ReadFloat();
				var radius2 = reader.ReadFloat();
				var sides2 = reader.ReadU16();
				var sides1 = reader.ReadU16();
				var op = reader.ReadU8();
				var t = ReadTiles(reader);
				return () -> r.CreateTiledTorus(radius1, radius2, sides2, sides1, op, t[0], t[1], t[2], t[3], t[4], t[5]);
			case RECORD_TEXTURED_PLANE:
				var height = reader.ReadFloat();
				var width = reader.ReadFloat();
				var heightSegments = reader.ReadU16();
				var widthSegments = reader.ReadU16();
				var lines = reader.ReadU8();
				return () -> r.CreateTexturedPlane(height, width, heightSegments, widthSegments, lines);
			case RECORD_PLANE:
				var size = reader.ReadFloat();
				var sides = reader.ReadU16();
				var lines = reader.ReadU8();
				return () -> r.CreatePlane(size, sides, lines);
			case RECORD_TILED_PLANE:
				var size = reader.ReadFloat();
				var sides = reader.ReadU16();
				var op = reader.ReadU8();
				var t = ReadTiles(reader);
				return () -> r.CreateTiledPlane(size, sides, op, t[0], t[1], t[2], t[3], t[4], t[5]);
			case RECORD_BOX:
				var size = reader.ReadFloat();
				return () -> r.CreateBox(size);
			case RECORD_SEGMENTED_BOX:
				var reserved = reader.ReadU8();
				var size = reader.ReadFloat();
				var segments = reader.ReadU16();
				var style = reader.ReadU8();
				return () -> r.CreateSegmentedBox(reserved, size, segments, style);
			case RECORD_TILLED_BOX | RECORD_SKEW_TILLED_BOX:
				var op = reader.ReadU8();
				var size = reader.ReadFloat();
				var segments = reader.ReadU16();
				var t = ReadTiles(reader);
				if (code == RECORD_TILLED_BOX)
					return () -> r.CreateTilledBox(op, size, segments, t[0], t[1], t[2], t[3], t[4], t[5]);
				else
					return () -> r.CreateSkewTilledBox(op, size, segments, t[0], t[1], t[2], t[3], t[4], t[5]);
			case RECORD_SPHERE:
				var radius = reader.ReadFloat();
				var sides = reader.ReadU16();
				var reserved = reader.ReadU8();
				var style = reader.ReadU8();
				return () -> r.CreateSphere(radius, sides, reserved, style);
			case RECORD_TILED_SPHERE:
				var radius = reader.ReadFloat();
				var sides = reader.ReadU16();
				var op = reader.ReadU8();
				var t = ReadTiles(reader);
				return () -> r.CreateTiledSphere(radius, sides, op, t[0], t[1], t[2], t[3], t[4], t[5]);
			case RECORD_EXTRUDED_SPHERE:
				var radius = reader.ReadFloat();
				var sides = reader.ReadU16();
				var flags = reader.ReadU8();
				var baseSize = reader.ReadFloat();
				var topSize = reader.ReadFloat();
				var nearDistance = reader.ReadFloat();
				var farDistance = reader.ReadFloat();
				return () -> r.CreateExtrudedSphere(radius, sides, flags, baseSize, topSize, nearDistance, farDistance);
			case RECORD_FULL_CYLINDER:
				var radius = reader.ReadFloat();
				var height = reader.ReadFloat();
				var sides = reader.ReadU16();
				var lines = reader.ReadU8();
				return () -> r.CreateFullCylinder(radius, height, sides, lines);
			case RECORD_SLICED_CYLINDER:
				var radius = reader.ReadFloat();
				var height = reader.ReadFloat();
				var sides = reader.ReadU16();
				var angle = reader.ReadFloat();
				var lines = reader.ReadU8();
				return () -> r.CreateSlicedCylinder(radius, height, sides, angle, lines);
			case RECORD_ARROW:
				var reserved = reader.ReadU8();
				var bend = reader.ReadFloat();
				var lengthOrRadius = reader.ReadFloat();
				var segments = reader.ReadU16();
				var width = reader.ReadFloat();
				var height = reader.ReadFloat();
				var headWidth = reader.ReadFloat();
				var headLength = reader.ReadFloat();
				return () -> r.CreateArrow(reserved, bend, lengthOrRadius, segments, width, height, headWidth, headLength);
			case RECORD_GEAR:
				var reserved = reader.ReadU8();
				var teeth = reader.ReadU16();
				var teethHeight = reader.ReadFloat();
				var internalRadius = reader.ReadFloat();
				var externalRadius = reader.ReadFloat();
				var height = reader.ReadFloat();
				var base = reader.ReadFloat();
				var segments = reader.ReadU16();
				var twist = reader.ReadU16();
				var taper = reader.ReadFloat();
				return () -> r.CreateGear(reserved, teeth, teethHeight, internalRadius, externalRadius, height, base, segments, twist, taper);
			case RECORD_RADIAL_EXTRUDE | RECORD_LINEAR_EXTRUDE:
				var shapes = ReadContours(reader);
				var height = reader.ReadFloat();
				var segments = reader.ReadU16();
				var flags = reader.ReadU8();
				return () -> {
					for (shape in shapes) {
						r.AddShape();
						for (p in shape)
							if (p.repeat < 0)
								r.AddShapePoint(p.x, p.y, p.smooth);
							else
								r.AddShapeMergePoint(p.repeat, p.smooth);
					}
					return code == RECORD_RADIAL_EXTRUDE ? r.CreateRadialExtrude(height, segments, flags) : r.CreateLinearExtrude(height, segments, flags);
				};
			default:
				throw new KStreamError('record $code does not attach to a resource');
		}
	}

	/**
	 * The mesh block of record 15: the vertex count and positions, then the
	 * faces of one surface with a texture-coordinate flag. Each face lists
	 * its third, second and first corner (16-bit indices up to 65535
	 * vertices, 32-bit beyond), its flags and, with the flag, six texture
	 * coordinates. A corner must name one of the vertices.
	 */
	static function ReadMesh(reader:KByteReader):{
		vertexCount:Int,
		positions:haxe.ds.Vector<Float>,
		faceCount:Int,
		corners:haxe.ds.Vector<Int>,
		faceFlags:haxe.ds.Vector<Int>,
		uvs:haxe.ds.Vector<Float>
	} {
		var vertexCount = reader.ReadCount(12, "vertex count");
		var positions = new haxe.ds.Vector<Float>(3 * vertexCount);
		for (i in 0...3 * vertexCount)
			positions[i] = reader.ReadFloat();
		var at = reader.position;
		var faceCount = reader.ReadU32();
		var textured = reader.ReadU8() != 0;
		var wide = vertexCount > SHORT_INDEX_LIMIT;
		var faceSize = (wide ? 12 : 6) + 1 + (textured ? 24 : 0);
		if (faceCount > reader.remaining / faceSize)
			throw new KStreamError('face count $faceCount at byte $at exceeds the ${reader.remaining} bytes left');
		var faces = Std.int(faceCount);
		var corners = new haxe.ds.Vector<Int>(3 * faces);
		var faceFlags = new haxe.ds.Vector<Int>(faces);
		var uvs = textured ? new haxe.ds.Vector<Float>(6 * faces) : null;
		for (f in 0...faces) {
			var k = 3;
			while (k-- > 0) {
				var index = wide ? reader.ReadU32() : reader.ReadU16();
				if (index >= vertexCount)
					throw new KStreamError('face $f names vertex $index of $vertexCount');
				corners[3 * f + k] = Std.int(index);
			}
			faceFlags[f] = reader.ReadU8() & (MESH_FACE_EDGES | MESH_FACE_SMOOTH);
			if (textured)
				for (i in 0...6)
					uvs[6 * f + i] = reader.ReadFloat();
		}
		return {
			vertexCount: vertexCount,
			positions: positions,
			faceCount: faces,
			corners: corners,
			faceFlags: faceFlags,
			uvs: uvs
		};
	}

	/** Filled, empty and offset along axis 1, then along axis 2. */
	static function ReadTiles(reader:KByteReader):Array<Int> {
		return [for (i in 0...6) reader.ReadU16()];
	}

	/**
	 * The contours of a contour record, each a point count and its points:
	 * a new point (tag 0 or 2) with its x and y, or a repeat (tag 1 or 3)
	 * with the number of an earlier new point of the record.
	 */
	static function ReadContours(reader:KByteReader):Array<Array<KShapePoint>> {
		var shapes = [];
		var contours = reader.ReadU16();
		// A contour takes at least its point count.
		if (contours * 2 > reader.remaining)
			throw new KStreamError('contour count $contours exceeds the ${reader.remaining} bytes left');
		for (c in 0...contours) {
			var points = reader.ReadU16();
			// A point takes at least three bytes.
			if (points * 3 > reader.remaining)
				throw new KStreamError('point count $points exceeds the ${reader.remaining} bytes left');
			var shape = [];
			for (i in 0...points) {
				var tag = reader.ReadU8();
				var smooth = (tag & POINT_SMOOTH) != 0;
				if ((tag & POINT_REPEAT) != 0) {
					shape.push(new KShapePoint(0, 0, reader.ReadU16(), smooth));
				} else {
					var x = reader.ReadFloat();
					shape.push(new KShapePoint(x, reader.ReadFloat(), -1, smooth));
				}
			}
			shapes.push(shape);
		}
		return shapes;
	}
}
