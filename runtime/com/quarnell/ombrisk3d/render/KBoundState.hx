package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;
import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;
import flash.display3D.textures.Texture;

/**
 * What is set on the context now, so that the submitter's draws set only
 * what changes, from frame to frame too: the program, the texture of the
 * sampler, the vertex buffer of the attributes and its layout, the batch
 * slot's buffer, culling, blending (null for not known; a new context
 * culls nothing and blends ONE, ZERO, so an opaque scene never sets
 * blending, which some players then leave off), and the constants
 * uploaded. What it uploads and changes counts in the frame's work.
 */
class KBoundState {
	/** Every attribute of the program. */
	static var SLOTS(default, never) = [
		KShaderRegisters.VA_POINT, KShaderRegisters.VA_OTHER_END, KShaderRegisters.VA_THIRD, KShaderRegisters.VA_STRIP,
		KShaderRegisters.VA_NORMAL, KShaderRegisters.VA_TEXTURE, KShaderRegisters.VA_OTHER_THIRD, KShaderRegisters.BATCH_SLOT
	];
	/** The formats of the attributes from VA_POINT to VA_OTHER_THIRD. */
	static var FORMATS(default, never) = [
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_4,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_2,
		Context3DVertexBufferFormat.FLOAT_3
	];

	public var program(default, null):Program3D = null;

	var m_context:Context3D;
	var m_work:KFrameWork;
	var m_texture:Texture = null;
	var m_vertices:VertexBuffer3D = null;
	var m_offsets:Array<Int> = null;
	/** The buffer of the batch slot when the program reads one. */
	var m_slot:VertexBuffer3D = null;
	/** The attributes the program reads (KShaderLibrary.Slots). */
	var m_slots:Array<Int> = [];
	var m_culling:Context3DTriangleFace = Context3DTriangleFace.NONE;
	var m_source:Context3DBlendFactor = Context3DBlendFactor.ONE;
	var m_destination:Context3DBlendFactor = Context3DBlendFactor.ZERO;
	/** The vertex constants on the context now (their registers; 0 none known), and the draw whose they are (null none known). */
	var m_vertexConstants = new flash.Vector<Float>(4 * KShaderLibrary.MAX_REGISTERS, true);
	var m_vertexRegisters = 0;
	var m_vertexBatch:KDrawBatch = null;
	/** The fragment constants uploaded last with the program set. */
	var m_fragment:flash.Vector<Float> = null;

	public function new(context:Context3D, work:KFrameWork) {
		m_context = context;
		m_work = work;
	}

	/** Sets `p`, when it is not set: no constants of it are known to be on the context then. */
	public function SetProgram(p:Program3D):Void {
		if (p == program)
			return;
		m_context.setProgram(p);
		program = p;
		m_fragment = null;
		m_vertexRegisters = 0;
		m_vertexBatch = null;
		m_work.programs++;
	}

	/** The attributes the program reads: those it no longer reads are unbound, and the others bound again at the next draw. */
	public function SetSlots(slots:Array<Int>):Void {
		if (SameSlots(slots))
			return;
		for (slot in m_slots)
			if (slots.indexOf(slot) < 0)
				m_context.setVertexBufferAt(slot, null);
		m_slots = slots;
		m_vertices = null;
		m_slot = null;
	}

	function SameSlots(slots:Array<Int>):Bool {
		if (slots == m_slots)
			return true;
		if (slots.length != m_slots.length)
			return false;
		for (i in 0...slots.length)
			if (slots[i] != m_slots[i])
				return false;
		return true;
	}

	/** Unbinds every attribute and the texture (before a program that reads one attribute, set by hand, and no texture). */
	public function Unbind():Void {
		for (slot in SLOTS)
			m_context.setVertexBufferAt(slot, null);
		m_vertices = null;
		m_slot = null;
		UnbindTexture();
		m_slots = [];
	}

	/** A program that samples nothing has no texture bound. */
	public function UnbindTexture():Void {
		if (m_texture != null)
			m_context.setTextureAt(KShaderRegisters.FS_PICTURE, null);
		m_texture = null;
	}

	public function SetTexture(texture:Texture):Void {
		if (texture != m_texture) {
			m_context.setTextureAt(KShaderRegisters.FS_PICTURE, texture);
			m_texture = texture;
		}
	}

	public function SetCulling(culling:Context3DTriangleFace):Void {
		if (culling != m_culling) {
			m_context.setCulling(culling);
			m_culling = culling;
		}
	}

	public function SetBlending(source:Context3DBlendFactor, destination:Context3DBlendFactor):Void {
		if (source != m_source || destination != m_destination) {
			m_context.setBlendFactors(source, destination);
			m_source = source;
			m_destination = destination;
		}
	}

	/** The attributes from `vertices` at `offsets`, and with `batched` the batch slot from `slot` at `slotOffset`. */
	public function Bind(vertices:VertexBuffer3D, offsets:Array<Int>, batched:Bool, slot:VertexBuffer3D, slotOffset:Int):Void {
		if (vertices != m_vertices || offsets != m_offsets) {
			for (k in m_slots)
				if (k != KShaderRegisters.BATCH_SLOT)
					m_context.setVertexBufferAt(k, vertices, offsets[k], FORMATS[k]);
			m_vertices = vertices;
			m_offsets = offsets;
		}
		if (batched && slot != m_slot) {
			m_context.setVertexBufferAt(KShaderRegisters.BATCH_SLOT, slot, slotOffset, Context3DVertexBufferFormat.FLOAT_1);
			m_slot = slot;
		}
	}

	/** The draws of a frame batched anew hold constants written anew: none is known to be on the context as it stands. */
	public function ForgetDraws():Void {
		m_vertexBatch = null;
	}

	/** Where the constants on the context are `last`'s, they are `first`'s (the two hold the same). */
	public function TakeAsFirst(last:KDrawBatch, first:KDrawBatch):Void {
		if (m_vertexBatch == last)
			m_vertexBatch = first;
	}

	/** The draw's vertex constants, uploaded only when they differ from those on the context. */
	public function UploadVertexConstants(batch:KDrawBatch):Void {
		if (batch == m_vertexBatch) {
			batch.constantsOfBefore = true;
			return;
		}
		var n = batch.registers;
		var v = batch.vertexConstants;
		var uploaded = m_vertexConstants;
		if (n == m_vertexRegisters) {
			var same = true;
			for (i in 0...4 * n)
				if (v[i] != uploaded[i]) {
					same = false;
					break;
				}
			if (same) {
				m_vertexBatch = batch;
				batch.constantsOfBefore = true;
				return;
			}
		}
		batch.constantsOfBefore = false;
		m_context.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 0, v, n);
		for (i in 0...4 * n)
			uploaded[i] = v[i];
		m_vertexRegisters = n;
		m_vertexBatch = batch;
		m_work.constants++;
	}

	/**
	 * The constants of the draw at `place` of the last frame drawn again,
	 * without comparing them: after the draw before it they are uploaded
	 * where they were then (the context holds what it held then), the
	 * first draw's whenever they are not its own.
	 */
	public function UploadAgain(batch:KDrawBatch, place:Int):Void {
		if (batch == m_vertexBatch)
			return;
		m_vertexBatch = batch;
		if (place > 0 && batch.constantsOfBefore)
			return;
		m_context.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 0, batch.vertexConstants, batch.registers);
		// what m_vertexConstants holds is no longer on the context: the next comparison uploads
		m_vertexRegisters = 0;
		m_work.constants++;
	}

	public function UploadFragment(constants:flash.Vector<Float>):Void {
		if (constants != m_fragment) {
			m_context.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0, constants);
			m_fragment = constants;
			m_work.constants++;
		}
	}
}
