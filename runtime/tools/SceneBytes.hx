import haxe.io.Bytes;
import haxe.io.BytesOutput;

/**
 * Writes scene streams for the build and the tests: the header with the
 * defaults of a new scene, and the records the runtime reads so far.
 */
class SceneBytes {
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

	public function Code(code:Int):SceneBytes {
		m_out.writeUInt16(code);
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
