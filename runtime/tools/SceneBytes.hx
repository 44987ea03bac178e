import haxe.io.Bytes;
import haxe.io.BytesOutput;

/**
 * Writes scene streams for the build and the tests: the header with the
 * defaults of a new scene, and the records the runtime reads so far.
 */
class SceneBytes {
	/** Bytes of the header. */
	public static inline var HEADER_SIZE = 31;

	var m_out:BytesOutput;

	public function new() {
		m_out = new BytesOutput();
		m_out.bigEndian = false;
	}

	/** A 640 by 300 stage at 24 fps, 500 frames, play after load and loop. */
	public function Header(background:Int, ?width = 640, ?height = 300, ?offsetX = 0, ?offsetY = 0, ?flags = 0x118):SceneBytes {
		m_out.writeUInt16(width);
		m_out.writeUInt16(height);
		m_out.writeUInt16(offsetX);
		m_out.writeUInt16(offsetY);
		m_out.writeUInt16(24);
		m_out.writeInt32(500);
		m_out.writeFloat(0.001);
		m_out.writeFloat(50.0);
		m_out.writeByte(0);
		m_out.writeInt32(flags);
		m_out.writeInt32(background);
		return this;
	}

	public function Ambient(colour:Int):SceneBytes {
		m_out.writeUInt16(1);
		m_out.writeInt32(colour);
		return this;
	}

	public function StaticView(perspective:Bool, rotation:Array<Float>, offset:Array<Float>, scale:Float):SceneBytes {
		m_out.writeUInt16(5);
		m_out.writeByte(perspective ? 1 : 0);
		for (v in rotation.concat(offset))
			m_out.writeFloat(v);
		m_out.writeFloat(scale);
		return this;
	}

	/** A camera whose three tracks have the given key counts (keys at frames 1, 2, ...). */
	public function Camera(type:Int, fieldOfView:Float, id:Int, keyCounts:Array<Int>):SceneBytes {
		m_out.writeUInt16(6);
		m_out.writeByte(type);
		m_out.writeFloat(fieldOfView);
		m_out.writeInt32(id);
		for (n in keyCounts) {
			m_out.writeInt32(n);
			for (k in 0...n) {
				m_out.writeInt32(k + 1);
				for (i in 0...9)
					m_out.writeFloat(i);
				m_out.writeByte(0);
				m_out.writeByte(0);
				for (i in 0...3)
					m_out.writeFloat(0);
			}
		}
		return this;
	}

	public function UserInput():SceneBytes {
		m_out.writeUInt16(8);
		for (i in 0...9)
			m_out.writeFloat(i);
		return this;
	}

	public function Presentation():SceneBytes {
		m_out.writeUInt16(9);
		for (i in 0...3)
			m_out.writeFloat(i);
		m_out.writeByte(3);
		return this;
	}

	public function MainCamera(id:Int):SceneBytes {
		m_out.writeUInt16(7);
		m_out.writeInt32(id);
		return this;
	}

	/** A resource record (3) with the smooth angle record (53) that follows it. */
	public function Resource(id:Int, smoothCosine:Float):SceneBytes {
		m_out.writeUInt16(3);
		m_out.writeInt32(id);
		m_out.writeUInt16(53);
		m_out.writeFloat(smoothCosine);
		return this;
	}

	/** The resource material record (16). */
	public function Material(id:Int, noise:Bool, range:Float):SceneBytes {
		m_out.writeUInt16(16);
		m_out.writeInt32(id);
		m_out.writeByte(noise ? 1 : 0);
		m_out.writeFloat(range);
		return this;
	}

	/** A torus record (4): radii, sides around the tube and around the axis, lines flags. */
	public function Torus(radius1:Float, radius2:Float, sides2:Int, sides1:Int, lines:Int):SceneBytes {
		m_out.writeUInt16(4);
		m_out.writeFloat(radius1);
		m_out.writeFloat(radius2);
		m_out.writeUInt16(sides2);
		m_out.writeUInt16(sides1);
		m_out.writeByte(lines);
		return this;
	}

	/** A gear record (36) with the editor's default sizes. */
	public function Gear(teeth:Int, segments:Int, twist:Int):SceneBytes {
		m_out.writeUInt16(36);
		m_out.writeByte(0);
		m_out.writeUInt16(teeth);
		for (v in [0.25, 0.5, 1.0, 0.25, 0.5])
			m_out.writeFloat(v);
		m_out.writeUInt16(segments);
		m_out.writeUInt16(twist);
		m_out.writeFloat(0.0);
		return this;
	}

	/**
	 * A contour record (34 radial, 35 linear) of new points, each contour
	 * x, y pairs, all points smooth.
	 */
	public function Contours(code:Int, contours:Array<Array<Float>>, height:Float, segments:Int, flags:Int):SceneBytes {
		m_out.writeUInt16(code);
		m_out.writeUInt16(contours.length);
		for (c in contours) {
			m_out.writeUInt16(c.length >> 1);
			for (i in 0...c.length >> 1) {
				m_out.writeByte(2);
				m_out.writeFloat(c[2 * i]);
				m_out.writeFloat(c[2 * i + 1]);
			}
		}
		m_out.writeFloat(height);
		m_out.writeUInt16(segments);
		m_out.writeByte(flags);
		return this;
	}

	/** The largest meshes the editor's setters allow: a 100 x 100 torus, a gear of 50 teeth and 50 layers, a closed prism of 1,000 points. */
	public function LargestMeshes():SceneBytes {
		var smooth = Math.cos(30 * 3.1415 / 180);
		Resource(1, smooth).Torus(1.0, 0.3, 100, 100, 3).Material(0, false, 0.05);
		Resource(2, smooth).Gear(50, 50, 90).Material(0, false, 0.05);
		var circle = [];
		for (i in 0...1000) {
			var a = i * 2 * Math.PI / 1000;
			circle.push(Std.int(3000 * Math.cos(a)) * 0.001);
			circle.push(Std.int(3000 * Math.sin(a)) * 0.001);
		}
		Resource(3, smooth).Contours(35, [circle], 1.0, 10, 0x0F).Material(0, false, 0.05);
		return this;
	}

	public function Code(code:Int):SceneBytes {
		m_out.writeUInt16(code);
		return this;
	}

	public function U16(v:Int):SceneBytes {
		m_out.writeUInt16(v);
		return this;
	}

	public function Float(v:Float):SceneBytes {
		m_out.writeFloat(v);
		return this;
	}

	public function U32(v:Int):SceneBytes {
		m_out.writeInt32(v);
		return this;
	}

	public function End():SceneBytes {
		m_out.writeUInt16(0);
		return this;
	}

	public function GetBytes():Bytes {
		return m_out.getBytes();
	}

	/** The stream the template carries until a publish replaces it. */
	public static function Placeholder(background:Int, ?width = 640, ?height = 300, ?offsetX = 0, ?offsetY = 0):Bytes {
		return new SceneBytes().Header(background, width, height, offsetX, offsetY).Ambient(0x000000).StaticView(true, [0, 0, 0], [0, 0, 0], 1.0).End().GetBytes();
	}
}
