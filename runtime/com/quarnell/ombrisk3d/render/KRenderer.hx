package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * Draws the frames of the scene into a Stage3D context: clears the back
 * buffer to the background colour and presents it.
 *
 * Some players carry out a clear only when a draw follows it in the same
 * frame, so every frame also draws one triangle of zero area, which covers
 * no pixel.
 */
class KRenderer {
	var m_context:Context3D;
	var m_program:Program3D;
	var m_vertices:VertexBuffer3D;
	var m_indices:IndexBuffer3D;

	public function new(context:Context3D) {
		m_context = context;
		m_program = context.createProgram();
		m_program.upload(MoveProgram(0, 3, 0), MoveProgram(1, 3, 1));
		m_vertices = context.createVertexBuffer(3, 2);
		m_vertices.uploadFromVector(flash.Vector.ofArray([0.0, 0.0, 0.0, 0.0, 0.0, 0.0]), 0, 3);
		m_indices = context.createIndexBuffer(3);
		m_indices.uploadFromVector(flash.Vector.ofArray(([0, 1, 2] : Array<UInt>)), 0, 3);
	}

	/** Clears to 0xRRGGBB, draws the frame and shows it. */
	public function DrawFrame(background:Int):Void {
		var r = ((background >> 16) & 0xFF) / 255.0;
		var g = ((background >> 8) & 0xFF) / 255.0;
		var b = (background & 0xFF) / 255.0;
		m_context.clear(r, g, b, 1.0);
		m_context.setProgram(m_program);
		m_context.setVertexBufferAt(0, m_vertices, 0, Context3DVertexBufferFormat.FLOAT_2);
		m_context.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0, flash.Vector.ofArray([r, g, b, 1.0]));
		m_context.drawTriangles(m_indices, 0, 1);
		m_context.setVertexBufferAt(0, null);
		m_context.present();
	}

	public function Dispose():Void {
		m_program.dispose();
		m_vertices.dispose();
		m_indices.dispose();
	}

	/**
	 * An AGAL program of one instruction, "mov <output>, <register 0 of
	 * sourceType>": the vertex program passes attribute 0 to the position,
	 * the fragment program constant 0 to the colour.
	 */
	static function MoveProgram(shaderType:Int, destinationType:Int, sourceType:Int):ByteArray {
		var b = new ByteArray();
		b.endian = Endian.LITTLE_ENDIAN;
		b.writeByte(0xA0); // magic
		b.writeUnsignedInt(1); // version
		b.writeByte(0xA1); // shader type tag
		b.writeByte(shaderType); // 0 vertex, 1 fragment
		b.writeUnsignedInt(0x00); // opcode mov
		b.writeShort(0); // destination register 0
		b.writeByte(0x0F); // write mask xyzw
		b.writeByte(destinationType);
		b.writeShort(0); // source register 0
		b.writeByte(0); // indirect offset
		b.writeByte(0xE4); // swizzle xyzw
		b.writeByte(sourceType);
		b.writeByte(0); // index register type
		b.writeShort(0); // index select, indirect flag
		b.writeUnsignedInt(0); // second source: none
		b.writeUnsignedInt(0);
		return b;
	}
}
