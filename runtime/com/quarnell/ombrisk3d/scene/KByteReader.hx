package com.quarnell.ombrisk3d.scene;

import haxe.io.Bytes;

/**
 * Little-endian reader over a block of bytes. Every read is checked against
 * the bytes that are left and throws a KStreamError instead of reading past
 * the end; nothing read from the block is trusted as a size.
 */
class KByteReader {
	var m_bytes:Bytes;
	var m_position:Int;

	public var position(get, never):Int;
	public var remaining(get, never):Int;

	public function new(bytes:Bytes) {
		m_bytes = bytes;
		m_position = 0;
	}

	function get_position():Int {
		return m_position;
	}

	function get_remaining():Int {
		return m_bytes.length - m_position;
	}

	function Need(n:Int):Void {
		if (n < 0 || n > m_bytes.length - m_position)
			throw new KStreamError('unexpected end of data at byte $m_position (needs $n, has ${m_bytes.length - m_position})');
	}

	public function ReadU8():Int {
		Need(1);
		var v = m_bytes.get(m_position);
		m_position += 1;
		return v;
	}

	public function ReadU16():Int {
		Need(2);
		var v = m_bytes.getUInt16(m_position);
		m_position += 2;
		return v;
	}

	/** The 32 bits as the platform's signed integer. */
	public function ReadI32():Int {
		Need(4);
		var v = m_bytes.getInt32(m_position);
		m_position += 4;
		return v;
	}

	/** A UI32 as a non-negative number (values of 2^31 and up stay positive). */
	public function ReadU32():Float {
		var v = ReadI32();
		return v < 0 ? v + 4294967296.0 : v;
	}

	public function ReadFloat():Float {
		Need(4);
		var v = m_bytes.getFloat(m_position);
		m_position += 4;
		return v;
	}

	/** The next n bytes as a block of their own. */
	public function ReadBytes(n:Int):Bytes {
		Need(n);
		var b = m_bytes.sub(m_position, n);
		m_position += n;
		return b;
	}

	public function Skip(n:Int):Void {
		Need(n);
		m_position += n;
	}

	/**
	 * Reads a UI32 count of elements of `elementSize` bytes each and checks
	 * that that many elements can still follow; `what` names the count in
	 * the message. The check divides instead of multiplying, so no count can
	 * overflow it.
	 */
	public function ReadCount(elementSize:Int, what:String):Int {
		var at = m_position;
		var count = ReadU32();
		if (count > remaining / elementSize)
			throw new KStreamError('$what $count at byte $at exceeds the $remaining bytes left');
		return Std.int(count);
	}
}
