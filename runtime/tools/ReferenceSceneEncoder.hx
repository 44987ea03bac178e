import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import haxe.io.Bytes;
import haxe.io.BytesOutput;

typedef Key = {
	frame:Int,
	value:Array<Float>,
	?inTangent:Array<Float>,
	?outTangent:Array<Float>,
	/** 0 Bezier (the default), 1 linear. */
	?interpolation:Int,
	/** 0 none (the default) to 6 bounce in-out. */
	?easing:Int,
	/** The easing's three parameters; 1, -1, -1 by default. */
	?parameters:Array<Float>
}

typedef Track = Array<Key>;

typedef MeshFace = {
	a:Int,
	b:Int,
	c:Int,
	/** Bits 0 to 2 the edge flags of a-b, b-c and c-a; bit 3 a smooth face. */
	flags:Int,
	/** u, v of corners a, b and c, written when the mesh is textured. */
	?uv:Array<Float>
}

/**
 * The reference encoder of the scene stream, for the build and the tests:
 * it writes every record exactly as the published scene carries it, field
 * by field in the layout of the publisher's record writers, little-endian,
 * each record behind its UI16 code (the 31-byte header has none). The
 * publisher's stream for a scene must be byte for byte what this encoder
 * writes for the same values, so the publisher's own tests can be checked
 * against it.
 *
 * Values go out as given: the encoder decides nothing that the publisher
 * decides (which objects are published, the low 20 bits of instance ids,
 * whether a pivot or a mouse input record is written). Counts and lengths
 * are written from the arrays given; raw writers (Code, U8, U16, U32,
 * Float) make the broken streams of the tests.
 *
 * It also holds the scenes the build and the tests use: the placeholder of
 * the template, the largest meshes, and a scene of every record kind.
 */
class ReferenceSceneEncoder {
	/** Bytes of the header. */
	public static inline var HEADER_SIZE = 31;

	public static inline var FLAG_PLAY_AFTER_LOAD = 0x8;
	public static inline var FLAG_LOOP = 0x10;
	public static inline var FLAG_PLAY_ON_MOUSE_OVER = 0x20;
	/** Set in every published header. */
	public static inline var FLAG_ALWAYS = 0x100;

	var m_out:BytesOutput;

	/** How many records of each code were written (the end record included). */
	public var records(default, null) = new Map<Int, Int>();

	/** Where each record written starts, in writing order. */
	public var recordStarts(default, null) = new Array<{offset:Int, code:Int}>();

	public function new() {
		m_out = new BytesOutput();
		m_out.bigEndian = false;
	}

	public function GetBytes():Bytes {
		return m_out.getBytes();
	}

	// ------------------------------------------------------------------
	// Header, scene, materials, textures

	/**
	 * The header: stage size and offsets, frames per second, total frames,
	 * near and far distances, antialiasing, playback flags and background.
	 * By default a new scene's: 640 by 300, 24 fps, 500 frames, near 0.001,
	 * far 50, play after load and loop.
	 */
	public function Header(background:Int, ?width = 640, ?height = 300, ?offsetX = 0, ?offsetY = 0, ?flags = 0x118, ?framesPerSecond = 24,
			?totalFrames = 500, ?antialiasing = 0):ReferenceSceneEncoder {
		U16(width).U16(height).U16(offsetX).U16(offsetY).U16(framesPerSecond).U32(totalFrames);
		Float(0.001).Float(50.0).U8(antialiasing).U32(flags).U32(background);
		return this;
	}

	/** Code 1: the ambient light as a colour word 0x00RRGGBB. */
	public function Ambient(colour:Int):ReferenceSceneEncoder {
		return Code(RECORD_AMBIENT).U32(colour);
	}

	/**
	 * Code 48: a material. Flags 0x2 double sided, 0x4 surface lines, 0x8
	 * shaking lines; blending 0 normal, 1 add; fill shader 0 none, 1 solid
	 * colour, 2 cartoon, 3 texture; shading 0 off, 1 smooth, 2 flat.
	 */
	public function Material(id:Int, fill:Int, opacity:Float, specular:Int, flags:Int, blending:Int, fillShader:Int, shading:Int,
			selfIllumination:Float, shininess:Float):ReferenceSceneEncoder {
		Code(RECORD_MATERIAL).U32(id).RGB(fill).Float(opacity).RGB(specular).U8(flags).U8(blending).U8(fillShader).U8(shading);
		return Float(selfIllumination).Float(shininess);
	}

	/** Code 49: lines colour, thickness and the shaking lines' range. */
	public function MaterialLines(colour:Int, thickness:Float, shakingRange:Float):ReferenceSceneEncoder {
		return Code(RECORD_MATERIAL_LINES).RGB(colour).Float(thickness).Float(shakingRange);
	}

	/** Code 50: cartoon levels, line colour and thickness. */
	public function CartoonShader(levels:Int, colour:Int, thickness:Float):ReferenceSceneEncoder {
		return Code(RECORD_CARTOON_SHADER).U8(levels).RGB(colour).Float(thickness);
	}

	/** Code 51: surface points (flags always 1), their colour and size. */
	public function SurfacePoints(colour:Int, size:Float):ReferenceSceneEncoder {
		return Code(RECORD_SURFACE_POINTS).U8(1).RGB(colour).Float(size);
	}

	/** Code 52: the material's texture and its flags (bit 0: the image has alpha). */
	public function MaterialTexture(id:Int, flags:Int):ReferenceSceneEncoder {
		return Code(RECORD_MATERIAL_TEXTURE).U32(id).U8(flags);
	}

	/** Code 19: a texture image: alpha flag, id, length and the image's bytes. */
	public function Texture(alpha:Bool, id:Int, image:Bytes):ReferenceSceneEncoder {
		Code(RECORD_TEXTURE).U8(alpha ? 1 : 0).U32(id).U32(image.length);
		m_out.write(image);
		return this;
	}

	// ------------------------------------------------------------------
	// Geometry resources

	/** Code 3: a resource. */
	public function Resource(id:Int):ReferenceSceneEncoder {
		return Code(RECORD_RESOURCE).U32(id);
	}

	/** Code 37: a resource array with its elements' resource ids and offsets [id, x, y, z]. */
	public function ResourceArray(id:Int, elements:Array<Array<Float>>):ReferenceSceneEncoder {
		Code(RECORD_RESOURCE_ARRAY).U32(id).U16(elements.length);
		for (e in elements)
			U32(Std.int(e[0])).Float(e[1]).Float(e[2]).Float(e[3]);
		return this;
	}

	/** Code 53: the cosine of the smooth angle. */
	public function SmoothAngle(cosine:Float):ReferenceSceneEncoder {
		return Code(RECORD_SMOOTH_ANGLE).Float(cosine);
	}

	/** The smooth cosine of record 53 for a smooth angle in whole degrees, with the editor's 3.1415. */
	public static function SmoothCosine(degrees:Int):Float {
		return Math.cos(degrees * 3.1415 / 180);
	}

	/** Code 16: the resource's material id, its noise switch (distortion flags bit 0) and the distortion's range. */
	public function ResourceMaterial(id:Int, noise:Bool, range:Float):ReferenceSceneEncoder {
		return Code(RECORD_RESOURCE_MATERIAL).U32(id).U8(noise ? 1 : 0).Float(range);
	}

	/**
	 * Code 15: an imported mesh. The vertex count and positions, the face
	 * count and the texture-coordinate flag, then per face the third,
	 * second and first index (16 bits when there are at most 65535
	 * vertices, else 32), its flags and, when textured, its six texture
	 * coordinates in corner order.
	 */
	public function Mesh(positions:Array<Float>, faces:Array<MeshFace>, textured:Bool):ReferenceSceneEncoder {
		var vertices = Std.int(positions.length / 3);
		Code(RECORD_MESH).U32(vertices);
		for (i in 0...3 * vertices)
			Float(positions[i]);
		U32(faces.length).U8(textured ? 1 : 0);
		for (f in faces) {
			for (index in [f.c, f.b, f.a])
				if (vertices <= 65535)
					U16(index);
				else
					U32(index);
			U8(f.flags);
			if (textured)
				for (k in 0...6)
					Float(f.uv == null ? 0.0 : f.uv[k]);
		}
		return this;
	}

	/** Code 4: radius 1 and 2, sides around the tube and around the axis, lines flags. */
	public function Torus(radius1:Float, radius2:Float, sides2:Int, sides1:Int, lines:Int):ReferenceSceneEncoder {
		return Code(RECORD_TORUS).Float(radius1).Float(radius2).U16(sides2).U16(sides1).U8(lines);
	}

	/** Code 14: radii, sides, the tiling operator (1 OR, 2 AND, 4 XOR) and filled, empty, offset along axis 1 and 2. */
	public function TiledTorus(radius1:Float, radius2:Float, sides2:Int, sides1:Int, op:Int, tiles:Array<Int>):ReferenceSceneEncoder {
		return Code(RECORD_TILED_TORUS).Float(radius1).Float(radius2).U16(sides2).U16(sides1).U8(op).Tiles(tiles);
	}

	/** Code 18: height, width, their segments, lines flags (1 outline, 2 grid). */
	public function TexturedPlane(height:Float, width:Float, heightSegments:Int, widthSegments:Int, lines:Int):ReferenceSceneEncoder {
		return Code(RECORD_TEXTURED_PLANE).Float(height).Float(width).U16(heightSegments).U16(widthSegments).U8(lines);
	}

	/** Code 22: size, sides, lines flags. */
	public function Plane(size:Float, sides:Int, lines:Int):ReferenceSceneEncoder {
		return Code(RECORD_PLANE).Float(size).U16(sides).U8(lines);
	}

	/** Code 23: size, sides, tiling. */
	public function TiledPlane(size:Float, sides:Int, op:Int, tiles:Array<Int>):ReferenceSceneEncoder {
		return Code(RECORD_TILED_PLANE).Float(size).U16(sides).U8(op).Tiles(tiles);
	}

	/** Code 24: size. */
	public function Box(size:Float):ReferenceSceneEncoder {
		return Code(RECORD_BOX).Float(size);
	}

	/** Code 25: a byte 0, size, segments, lines style (1 edge, 2 grid, 3 skew lines). */
	public function SegmentedBox(size:Float, segments:Int, style:Int):ReferenceSceneEncoder {
		return Code(RECORD_SEGMENTED_BOX).U8(0).Float(size).U16(segments).U8(style);
	}

	/** Codes 26 and, skewed, 27: the tiling operator, size, segments, the tiling counts. */
	public function TilledBox(skew:Bool, op:Int, size:Float, segments:Int, tiles:Array<Int>):ReferenceSceneEncoder {
		return Code(skew ? RECORD_SKEW_TILLED_BOX : RECORD_TILLED_BOX).U8(op).Float(size).U16(segments).Tiles(tiles);
	}

	/** Code 28: radius, sides, a byte 0, lines style. */
	public function Sphere(radius:Float, sides:Int, style:Int):ReferenceSceneEncoder {
		return Code(RECORD_SPHERE).Float(radius).U16(sides).U8(0).U8(style);
	}

	/** Code 29: radius, sides, tiling. */
	public function TiledSphere(radius:Float, sides:Int, op:Int, tiles:Array<Int>):ReferenceSceneEncoder {
		return Code(RECORD_TILED_SPHERE).Float(radius).U16(sides).U8(op).Tiles(tiles);
	}

	/** Code 30: radius, sides, flags (inside, base faces, all lines, bottom and top), base and top size, near and far distance. */
	public function ExtrudedSphere(radius:Float, sides:Int, flags:Int, baseSize:Float, topSize:Float, near:Float, far:Float):ReferenceSceneEncoder {
		return Code(RECORD_EXTRUDED_SPHERE).Float(radius).U16(sides).U8(flags).Float(baseSize).Float(topSize).Float(near).Float(far);
	}

	/** Code 31: radius, height, sides, lines flags. */
	public function FullCylinder(radius:Float, height:Float, sides:Int, lines:Int):ReferenceSceneEncoder {
		return Code(RECORD_FULL_CYLINDER).Float(radius).Float(height).U16(sides).U8(lines);
	}

	/** Code 32: radius, height, sides, slice angle, lines flags. */
	public function SlicedCylinder(radius:Float, height:Float, sides:Int, angle:Float, lines:Int):ReferenceSceneEncoder {
		return Code(RECORD_SLICED_CYLINDER).Float(radius).Float(height).U16(sides).Float(angle).U8(lines);
	}

	/** Code 33: a byte 0, bend angle, length or bend radius, segments, width, height, head width and length. */
	public function Arrow(bend:Float, lengthOrRadius:Float, segments:Int, width:Float, height:Float, headWidth:Float,
			headLength:Float):ReferenceSceneEncoder {
		return Code(RECORD_ARROW).U8(0).Float(bend).Float(lengthOrRadius).U16(segments).Float(width).Float(height).Float(headWidth).Float(headLength);
	}

	/** Code 36: a byte 0, teeth, teeth height, internal and external radius, height, base, segments, twist, taper. */
	public function Gear(teeth:Int, teethHeight:Float, internalRadius:Float, externalRadius:Float, height:Float, base:Float, segments:Int,
			twist:Int, taper:Float):ReferenceSceneEncoder {
		Code(RECORD_GEAR).U8(0).U16(teeth).Float(teethHeight).Float(internalRadius).Float(externalRadius).Float(height).Float(base);
		return U16(segments).U16(twist).Float(taper);
	}

	/**
	 * Codes 34 (radial) and 35 (linear): the contours, then height,
	 * segments and flags. A point is [x, y] (a new point) or [index] (a
	 * repeat of the new point of that number, counted over the record
	 * from 0); every point carries the smooth flag when `smooth` is set.
	 */
	public function Extrude(code:Int, contours:Array<Array<Array<Float>>>, height:Float, segments:Int, flags:Int,
			smooth:Bool):ReferenceSceneEncoder {
		Code(code).U16(contours.length);
		var tag = smooth ? 2 : 0;
		for (c in contours) {
			U16(c.length);
			for (p in c)
				if (p.length == 1)
					U8(tag | 1).U16(Std.int(p[0]));
				else
					U8(tag).Float(p[0]).Float(p[1]);
		}
		return Float(height).U16(segments).U8(flags);
	}

	/** A contour record of smooth new points only, each contour x, y pairs. */
	public function Contours(code:Int, contours:Array<Array<Float>>, height:Float, segments:Int, flags:Int):ReferenceSceneEncoder {
		return Extrude(code, [for (c in contours) [for (i in 0...c.length >> 1) [c[2 * i], c[2 * i + 1]]]], height, segments, flags, true);
	}

	/** The filled, empty and offset counts along axis 1, then along axis 2. */
	function Tiles(tiles:Array<Int>):ReferenceSceneEncoder {
		for (t in tiles)
			U16(t);
		return this;
	}

	// ------------------------------------------------------------------
	// Groups, instances, cameras, start view, lights

	/** Code 11: a group, its parent (0 none), base position, rotation and scale, and its position, rotation and scale tracks. */
	public function Group(id:Int, parent:Int, base:Array<Array<Float>>, tracks:Array<Track>):ReferenceSceneEncoder {
		Code(RECORD_GROUP).U32(id).U32(parent);
		return Transform(base, tracks);
	}

	/** Code 12: the pivot of the group. */
	public function GroupPivot(pivot:Array<Float>):ReferenceSceneEncoder {
		return Code(RECORD_GROUP_PIVOT).Point(pivot);
	}

	/** Code 2: an instance, its resource, its group (0 none), flags, then the base layer and the tracks as a group's. */
	public function Instance(id:Int, resource:Int, group:Int, flags:Int, base:Array<Array<Float>>, tracks:Array<Track>):ReferenceSceneEncoder {
		Code(RECORD_INSTANCE).U32(id).U32(resource).U32(group).U8(flags);
		return Transform(base, tracks);
	}

	/** Code 13: the pivot of the instance. */
	public function InstancePivot(pivot:Array<Float>):ReferenceSceneEncoder {
		return Code(RECORD_INSTANCE_PIVOT).Point(pivot);
	}

	/** Code 46: a click opens the URL (8-bit characters) in the target (0 self, 1 blank, 2 parent, 3 top). */
	public function LinkClick(url:String, target:Int):ReferenceSceneEncoder {
		Code(RECORD_LINK_CLICK).U16(url.length);
		for (i in 0...url.length)
			U8(StringTools.fastCodeAt(url, i));
		return U32(target);
	}

	/** Code 45: a click switches to the photo target camera in the transition. */
	public function PhotoTargetClick(transition:Int, camera:Int):ReferenceSceneEncoder {
		return Code(RECORD_PHOTO_TARGET_CLICK).U32(transition).U32(camera);
	}

	/**
	 * Codes 38 to 42: the mouse-over transition (length, tween, its
	 * parameter and two additional ones), then for 38 and 39 the colour
	 * (`value` [0xRRGGBB]) and for 40 to 42 the move, angles or factors.
	 */
	public function MouseOver(code:Int, transition:Int, tween:Int, parameters:Array<Float>, value:Array<Float>):ReferenceSceneEncoder {
		Code(code).U32(transition).U8(tween).Point(parameters);
		return code <= RECORD_MOUSE_OVER_LINES_COLOR ? RGB(Std.int(value[0])) : Point(value);
	}

	/** Code 43: switch a drawing mode (the event numbers 3 to 10). */
	public function MouseOverSwitch(mode:Int):ReferenceSceneEncoder {
		return Code(RECORD_MOUSE_OVER_SWITCH).U8(mode);
	}

	/** Code 44: pause the scene. */
	public function MouseOverPause():ReferenceSceneEncoder {
		return Code(RECORD_MOUSE_OVER_PAUSE);
	}

	/** Code 6: a camera (type 0 free, 1 target, 2 photo target, 3 presentation), field of view, id, position, target and rotation tracks. */
	public function Camera(type:Int, fieldOfView:Float, id:Int, position:Track, target:Track, rotation:Track):ReferenceSceneEncoder {
		Code(RECORD_CAMERA).U8(type).Float(fieldOfView).U32(id);
		return TrackBlock(position).TrackBlock(target).TrackBlock(rotation);
	}

	/** Code 8: minimum, maximum and multiplier of the z axis rotation, the y axis rotation and the zoom. */
	public function CameraMouseInput(values:Array<Float>):ReferenceSceneEncoder {
		Code(RECORD_CAMERA_MOUSE_INPUT);
		for (v in values)
			Float(v);
		return this;
	}

	/** Code 9: the initial rotation and the flags (bit 0 moving, bit 1 scaling). */
	public function PresentationCamera(rotation:Array<Float>, flags:Int):ReferenceSceneEncoder {
		return Code(RECORD_PRESENTATION_CAMERA).Point(rotation).U8(flags);
	}

	/** Code 7: the camera the movie starts in. */
	public function MainCamera(id:Int):ReferenceSceneEncoder {
		return Code(RECORD_MAIN_CAMERA).U32(id);
	}

	/** Code 5: the static view: perspective or not, rotation, offset, scale. */
	public function StaticView(perspective:Bool, rotation:Array<Float>, offset:Array<Float>, scale:Float):ReferenceSceneEncoder {
		return Code(RECORD_STATIC_VIEW).U8(perspective ? 1 : 0).Point(rotation).Point(offset).Float(scale);
	}

	/** Code 10: a light (type 0 point, 1 directional), its colour, id, position and direction tracks. */
	public function Light(type:Int, colour:Int, id:Int, position:Track, direction:Track):ReferenceSceneEncoder {
		return Code(RECORD_LIGHT).U8(type).RGB(colour).U32(id).TrackBlock(position).TrackBlock(direction);
	}

	/** Code 0. */
	public function End():ReferenceSceneEncoder {
		return Code(RECORD_END);
	}

	function Transform(base:Array<Array<Float>>, tracks:Array<Track>):ReferenceSceneEncoder {
		for (v in base)
			Point(v);
		for (t in tracks)
			TrackBlock(t);
		return this;
	}

	/** A track block: the key count, then per key its frame, value, in- and out-tangent, interpolation, easing and three parameters. */
	public function TrackBlock(track:Track):ReferenceSceneEncoder {
		U32(track == null ? 0 : track.length);
		if (track != null)
			for (k in track) {
				var zero = [0.0, 0.0, 0.0];
				U32(k.frame).Point(k.value).Point(k.inTangent == null ? zero : k.inTangent).Point(k.outTangent == null ? zero : k.outTangent);
				U8(k.interpolation == null ? 0 : k.interpolation).U8(k.easing == null ? 0 : k.easing);
				Point(k.parameters == null ? [1.0, -1.0, -1.0] : k.parameters);
			}
		return this;
	}

	// ------------------------------------------------------------------
	// Fields

	public function Code(code:Int):ReferenceSceneEncoder {
		records.set(code, (records.exists(code) ? records.get(code) : 0) + 1);
		recordStarts.push({offset: m_out.length, code: code});
		return U16(code);
	}

	public function U8(v:Int):ReferenceSceneEncoder {
		m_out.writeByte(v & 0xFF);
		return this;
	}

	public function U16(v:Int):ReferenceSceneEncoder {
		m_out.writeUInt16(v & 0xFFFF);
		return this;
	}

	public function U32(v:Int):ReferenceSceneEncoder {
		m_out.writeInt32(v);
		return this;
	}

	public function Float(v:Float):ReferenceSceneEncoder {
		m_out.writeFloat(v);
		return this;
	}

	/** Three bytes red, green, blue of 0xRRGGBB. */
	public function RGB(colour:Int):ReferenceSceneEncoder {
		return U8(colour >> 16).U8(colour >> 8).U8(colour);
	}

	public function Point(p:Array<Float>):ReferenceSceneEncoder {
		return Float(p[0]).Float(p[1]).Float(p[2]);
	}

	// ------------------------------------------------------------------
	// Scenes

	/** The stream the template carries until a publish replaces it. */
	public static function Placeholder(background:Int, ?width = 640, ?height = 300, ?offsetX = 0, ?offsetY = 0):Bytes {
		return new ReferenceSceneEncoder().Header(background, width, height, offsetX, offsetY)
			.Ambient(0x000000)
			.StaticView(true, [0, 0, 0], [0, 0, 0], 1.0)
			.End()
			.GetBytes();
	}

	/** The largest meshes the editor's setters allow: a 100 x 100 torus, a gear of 50 teeth and 50 layers, a closed prism of 1,000 points. */
	public function LargestMeshes():ReferenceSceneEncoder {
		var smooth = SmoothCosine(30);
		Resource(1).SmoothAngle(smooth).Torus(1.0, 0.3, 100, 100, 3).ResourceMaterial(0, false, 0.05);
		Resource(2).SmoothAngle(smooth).Gear(50, 0.25, 0.5, 1.0, 0.25, 0.5, 50, 90, 0.0).ResourceMaterial(0, false, 0.05);
		var circle = [];
		for (i in 0...1000) {
			var a = i * 2 * Math.PI / 1000;
			circle.push(Std.int(3000 * Math.cos(a)) * 0.001);
			circle.push(Std.int(3000 * Math.sin(a)) * 0.001);
		}
		Resource(3).SmoothAngle(smooth).Contours(35, [circle], 1.0, 10, 0x0F).ResourceMaterial(0, false, 0.05);
		return this;
	}

	/**
	 * A PNG image of `width` x `height` pixels, 8-bit RGB or RGBA, whose
	 * pixels are given row by row as 0xRRGGBB or 0xAARRGGBB.
	 */
	public static function Png(width:Int, height:Int, alpha:Bool, pixels:Array<Int>):Bytes {
		var raw = new BytesOutput();
		for (y in 0...height) {
			raw.writeByte(0);
			for (x in 0...width) {
				var p = pixels[y * width + x];
				raw.writeByte((p >> 16) & 0xFF);
				raw.writeByte((p >> 8) & 0xFF);
				raw.writeByte(p & 0xFF);
				if (alpha)
					raw.writeByte((p >>> 24) & 0xFF);
			}
		}
		var png = new BytesOutput();
		png.bigEndian = true;
		png.write(Bytes.ofHex("89504e470d0a1a0a"));
		var header = new BytesOutput();
		header.bigEndian = true;
		header.writeInt32(width);
		header.writeInt32(height);
		for (b in [8, alpha ? 6 : 2, 0, 0, 0])
			header.writeByte(b);
		PngChunk(png, "IHDR", header.getBytes());
		PngChunk(png, "IDAT", haxe.zip.Compress.run(raw.getBytes(), 9));
		PngChunk(png, "IEND", Bytes.alloc(0));
		return png.getBytes();
	}

	/**
	 * A baseline JPEG image of one 8 x 8 block of the grey level `grey`
	 * (one component, every quantiser 1): its only coefficient, the DC
	 * term 8 (grey - 128), is the only symbol of its Huffman table, and
	 * the block ends at once.
	 */
	public static function Jpeg(grey:Int):Bytes {
		var dc = 8 * (grey - 128);
		var size = 0;
		while ((dc < 0 ? -dc : dc) >> size != 0)
			size++;
		var out = new BytesOutput();
		out.bigEndian = true;
		out.writeUInt16(0xFFD8);
		// the quantisers
		out.writeUInt16(0xFFDB);
		out.writeUInt16(2 + 1 + 64);
		out.writeByte(0);
		for (i in 0...64)
			out.writeByte(1);
		// the frame: 8 bits, 8 x 8 pixels, one component of sampling 1 x 1
		out.writeUInt16(0xFFC0);
		out.writeUInt16(11);
		for (b in [8, 0, 8, 0, 8, 1, 1, 0x11, 0])
			out.writeByte(b);
		// one code of one bit each: the DC term's size, and the end of block
		for (table in [[0x00, size], [0x10, 0x00]]) {
			out.writeUInt16(0xFFC4);
			out.writeUInt16(2 + 1 + 16 + 1);
			out.writeByte(table[0]);
			out.writeByte(1);
			for (i in 1...16)
				out.writeByte(0);
			out.writeByte(table[1]);
		}
		out.writeUInt16(0xFFDA);
		out.writeUInt16(8);
		for (b in [1, 1, 0x00, 0, 63, 0])
			out.writeByte(b);
		// code 0, the term's bits (a negative term as its ones' complement), code 0, then ones
		var bits = dc < 0 ? dc + (1 << size) - 1 : dc;
		var stream = ((bits << 1) << (15 - size - 1)) | ((1 << (15 - size - 1)) - 1);
		for (b in [(stream >> 8) & 0xFF, stream & 0xFF]) {
			out.writeByte(b);
			// a byte 0xFF of the data is stuffed, so that it reads as no marker
			if (b == 0xFF)
				out.writeByte(0);
		}
		out.writeUInt16(0xFFD9);
		return out.getBytes();
	}

	static function PngChunk(png:BytesOutput, type:String, data:Bytes):Void {
		var typed = Bytes.alloc(4 + data.length);
		typed.blit(0, Bytes.ofString(type), 0, 4);
		typed.blit(4, data, 0, data.length);
		png.writeInt32(data.length);
		png.write(typed);
		png.writeInt32(haxe.crypto.Crc32.make(typed));
	}
}
